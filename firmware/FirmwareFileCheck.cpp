#include "firmware/FirmwareFileCheck.h"

#include "firmware/MeterUpdater.h"

#include <memory>

namespace {

QString fileProblemText(MeterUpdater::LoadProblem problem)
{
    using P = MeterUpdater::LoadProblem;
    switch (problem) {
    case P::CannotOpen:
        return QStringLiteral("it cannot be opened.");
    case P::Empty:
        return QStringLiteral("it is empty.");
    case P::NotFirmware:
        return QStringLiteral("it is not a firmware file.");
    case P::CutShort:
        return QStringLiteral("it is shorter than its header says: part of it is missing.");
    case P::NoDecrypt:
        return QStringLiteral("it does not decrypt under its name with these firmware keys (a renamed copy, "
                              "or a file made for other keys).");
    case P::None:
    case P::KeysUnreadable:
        break;
    }
    return QStringLiteral("it cannot be used.");
}

} // namespace

ConnectRefusal firmwareConnectRefusal(const QString &filePath, const QString &configPath)
{
    // The image buffer is a megabyte: made for the check and freed after it.
    const auto updater = std::make_unique<MeterUpdater>();
    if (!configPath.isEmpty())
        updater->setConfigPath(configPath);
    if (updater->loadFile(filePath.toUtf8().toStdString()) != 0) {
        if (updater->loadProblem() == MeterUpdater::LoadProblem::KeysUnreadable)
            return {QStringLiteral("Firmware Keys Cannot Be Read!"),
                    QStringLiteral("Firmware keys cannot be read: ") + updater->keysProblem() + QLatin1Char('.')};
        return {QStringLiteral("Firmware File Cannot Be Read!"),
                QStringLiteral("Firmware file cannot be read: ") + fileProblemText(updater->loadProblem())};
    }
    updater->readVersion();
    if (!updater->hasImageToWrite())
        return {QStringLiteral("Firmware File Has Nothing to Write!"),
                QStringLiteral("Firmware file cannot be used: it holds nothing to write to a meter.")};
    return {};
}
