#include "config/SettingCodec.h"

#include <QRegularExpression>

#include <iterator>

namespace {

const char *const modelTexts[] = {"VANTRELXV3", "VANTRELMV4", "OVRIDCEV", "AUTO"};
// The families' Parse folders, by model code: a hand-written list may name a model so.
const char *const modelFolderNames[] = {"VantrelXV3", "VantrelMV4", "OvriDCEV"};
const char *const connectWayTexts[] = {"MODBUS_RTU", "MODBUS_TCP"};
const char *const parityTexts[] = {"NONE1", "NONE2", "ODD", "EVEN"};

QJsonValue jsonStringFromLatin1(const char *text) { return QJsonValue(QString::fromLatin1(text)); }

template <int N>
const char *textOf(const char *const (&texts)[N], int code)
{
    return (code >= 0 && code < N) ? texts[code] : nullptr;
}

// Compares with every text but the last, which is the fallback.
template <int N>
int codeOf(const char *const (&texts)[N], const QString &text)
{
    for (int code = 0; code < N - 1; ++code) {
        if (text == QLatin1String(texts[code]))
            return code;
    }
    return N - 1;
}

template <int N>
QJsonValue jsonOf(const char *const (&texts)[N], int code)
{
    const char *text = textOf(texts, code);
    return text ? jsonStringFromLatin1(text) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonValue SettingCodec::modelToJson(int model) const { return jsonOf(modelTexts, model); }

QJsonValue SettingCodec::connectWayToJson(int connectWay) const { return jsonOf(connectWayTexts, connectWay); }

QJsonValue SettingCodec::parityToJson(int parity) const { return jsonOf(parityTexts, parity); }

int SettingCodec::modelFromText(const QString &text) const
{
    for (int code = 0; code < int(std::size(modelFolderNames)); ++code) {
        if (text == QLatin1String(modelFolderNames[code]))
            return code;
    }
    return codeOf(modelTexts, text);
}

bool SettingCodec::isModelText(const QString &text) const
{
    for (const char *known : modelTexts) {
        if (text == QLatin1String(known))
            return true;
    }
    for (const char *folder : modelFolderNames) {
        if (text == QLatin1String(folder))
            return true;
    }
    return false;
}

int SettingCodec::connectWayFromText(const QString &text) const { return codeOf(connectWayTexts, text); }

int SettingCodec::parityFromText(const QString &text) const { return codeOf(parityTexts, text); }

QString SettingCodec::modelToText(int model) const { return QString::fromLatin1(textOf(modelTexts, model)); }

QString SettingCodec::connectWayToText(int connectWay) const
{
    return QString::fromLatin1(textOf(connectWayTexts, connectWay));
}

QString SettingCodec::normalizeIpAddress(const QString &ipAddress) const
{
    static const QRegularExpression leadingZeros(QStringLiteral("\\b0+(\\d+)\\b"));
    QString text = ipAddress;
    text.replace(leadingZeros, QStringLiteral("\\1"));
    return text;
}
