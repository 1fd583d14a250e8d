#include "app/SavedDeviceTable.h"

#include "app/NewMeter.h"
#include "app/SavedDeviceColumns.h"
#include "app/SettingRefusal.h"
#include "app/UpdateMeter.h"
#include "app/WARNING.h"
#include "config/MeterListFile.h"
#include "widgets/WindowPlacement.h"

#include <QCheckBox>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

SavedDeviceTable::SavedDeviceTable(QTableWidget *table) : QObject(table), table(table), viewport(table->viewport())
{
    // The rows get their widgets as they come into view.
    viewport->installEventFilter(this);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &SavedDeviceTable::addVisibleRowWidgets);
}

SavedDeviceTable::~SavedDeviceTable() { delete warningWindow; }

// A row's check box, name and buttons are widgets of their own, made when the row first
// comes into view: made for every row of a long device list at once, they would take
// seconds and hundreds of megabytes, and every repaint of the table would walk them all.
void SavedDeviceTable::refreshMeterTable()
{
    MeterListFile list;
    meterVec = list.meterList();
    savedObjects = list.savedObjects();

    table->setRowCount(0); // drops the widgets of the rows before
    table->setRowCount(meterVec.size());
    setUpSavedDeviceColumns(table);
    addVisibleRowWidgets();
    showReadProblem(list.readProblem());
}

// A file that cannot be read lists no device: an empty table alone would read as an empty
// list, and the user would not know that the devices are still in the file.
void SavedDeviceTable::showReadProblem(const QString &problem)
{
    if (problem.isEmpty()) {
        if (readProblemLabel)
            readProblemLabel->hide();
        return;
    }
    if (!readProblemLabel) {
        readProblemLabel = new QLabel(viewport);
        readProblemLabel->setObjectName(QStringLiteral("readProblemLabel"));
        readProblemLabel->setWordWrap(true);
        readProblemLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        readProblemLabel->setMargin(6);
        readProblemLabel->setStyleSheet(QStringLiteral("QLabel{color:rgb(220,20,60)}"));
        readProblemLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    // A long path breaks after its separators, so that every part of it stays in view.
    QString shown = problem;
    shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    shown.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    readProblemLabel->setText(shown);
    readProblemLabel->setToolTip(problem);
    readProblemLabel->setGeometry(viewport->rect());
    readProblemLabel->show();
}

void SavedDeviceTable::addVisibleRowWidgets()
{
    // Rows made before the table is laid out or shown: more than a window's height holds.
    constexpr int firstRows = 64;
    const int rows = qMin(table->rowCount(), meterVec.size());
    for (int i = 0; i < qMin(rows, firstRows); ++i)
        addRowWidgets(i);
    const int top = table->rowAt(0);
    if (top < 0)
        return;
    int bottom = table->rowAt(table->viewport()->height() - 1);
    if (bottom < 0)
        bottom = rows - 1;
    for (int i = top; i <= qMin(bottom + 1, rows - 1); ++i)
        addRowWidgets(i);
}

void SavedDeviceTable::addRowWidgets(int i)
{
    if (table->cellWidget(i, 0))
        return;
    table->setCellWidget(i, 0, new QCheckBox);
    table->setCellWidget(i, 1, new QLabel(meterVec.at(i).first));
    auto *remove = new QPushButton(QStringLiteral("Remove"));
    connect(remove, &QPushButton::clicked, this, [this, i] { removeMeterAtIdx(i); });
    table->setCellWidget(i, 2, remove);
    auto *update = new QPushButton(QStringLiteral("Update"));
    connect(update, &QPushButton::clicked, this, [this, i] { buttonUpdateMeterClickEvent(i); });
    table->setCellWidget(i, 3, update);
}

bool SavedDeviceTable::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport as it was given: while the table is destroyed, it is no table any more.
    if (watched == viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        addVisibleRowWidgets();
        if (readProblemLabel)
            readProblemLabel->setGeometry(viewport->rect());
    }
    return QObject::eventFilter(watched, event);
}

SavedDeviceTable::DeviceList SavedDeviceTable::getSelectedMeter() const
{
    DeviceList selected;
    for (int i = 0; i < meterVec.size() && i < table->rowCount(); ++i) {
        auto *box = qobject_cast<QCheckBox *>(table->cellWidget(i, 0));
        if (box && box->isChecked())
            selected.append(meterVec.at(i));
    }
    return selected;
}

QString SavedDeviceTable::refusalOfSelected() const
{
    for (int i = 0; i < meterVec.size() && i < table->rowCount(); ++i) {
        auto *box = qobject_cast<QCheckBox *>(table->cellWidget(i, 0));
        if (!box || !box->isChecked())
            continue;
        QString refusal = MeterListFile::modelRefusal(savedObjects.value(i));
        if (refusal.isEmpty()) {
            refusal = SettingRefusal::ofUsedValues(meterVec.at(i).second);
            if (!refusal.isEmpty())
                refusal = QStringLiteral("Device \"%1\" : ").arg(meterVec.at(i).first) + refusal;
        }
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

void SavedDeviceTable::buttonAddMeterClickEvent()
{
    auto *dialog = new NewMeter;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &NewMeter::initialWindowUpdateSignal, this, &SavedDeviceTable::refreshMeterTable);
    placeInsideScreen(dialog, table->window());
    dialog->show();
    dialog->setupForm();
}

void SavedDeviceTable::buttonUpdateMeterClickEvent(int idx)
{
    auto *dialog = new UpdateMeter;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setRow(idx);
    connect(dialog, &UpdateMeter::initialWindowUpdateSignal, this, &SavedDeviceTable::refreshMeterTable);
    placeInsideScreen(dialog, table->window());
    dialog->show();
    dialog->loadDevice();
}

void SavedDeviceTable::removeMeterAtIdx(int idx)
{
    if (idx < 0 || idx >= meterVec.size())
        return;
    // Made at the first question rather than with the window, whose first frame it would hold up.
    if (!warningWindow) {
        warningWindow = new WARNING;
        connect(warningWindow, &WARNING::initialWindowUpdateSignal, this, &SavedDeviceTable::refreshMeterTable);
    }
    warningWindow->hide();
    warningWindow->setRow(idx);
    warningWindow->setDeviceName(meterVec.at(idx).first);
    warningWindow->showQuestion();
    // The row, the name and the text are given before the wait, in which another question
    // may come: after it, only the window is shown.
    QEventLoop wait;
    QTimer::singleShot(150, &wait, &QEventLoop::quit);
    wait.exec();
    placeInsideScreen(warningWindow, table->window());
    warningWindow->show();
}
