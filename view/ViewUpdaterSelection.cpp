// Parameter-selection and data-log setting pages: the meter's address list
// back into the two selection trees, and every change into the register words
// the page writes as whole blocks.
#include "view/ViewUpdater.h"

#include "entry/FieldNumbers.h"
#include "view/CommonRestrictor.h"
#include "view/ItemProperties.h"
#include "view/ViewLogging.h"
#include "widgets/ParaTreeView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

using namespace ItemProperties;

namespace {

// Texts are only ever shortened by the splices below when they were never read;
// a missing part reads as zeros, so a block is always written whole.
QString padded(const QString &text, int length)
{
    // The zeros go to the right end, so parts already present keep their offset from the left:
    // "12" padded to 4 becomes "1200". A longer text comes back unchanged.
    return text.length() >= length ? text : text + QString(length - text.length(), QLatin1Char('0'));
}

// Hex digits in the second block, as the splices below divide it: 4 for the log mode, 12 for the
// start time and 12 for the end time. The splices count from both ends, so they need exactly this
// length.
const int writeAll2Length = 28;

// A value of the meter's address list: text values (the write-all blocks) end it.
int listValue(const QVariant &value)
{
    if (value.userType() == QMetaType::QString)
        return 0;
    return toInt(value);
}

void showSpinValue(QSpinBox *spin, int value)
{
    // Qt shows the special text in place of the minimum. Left in place, it would hide a read value
    // that equals the minimum.
    spin->setSpecialValueText(QString());
    spin->setValue(value);
}

} // namespace

// Stores the values first, even without a page, then rebuilds both trees from the meter's list:
// the right one in the meter's order, the left one with what remains of the catalogue.
void ViewUpdater::updateParaPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    for (const ModbusValuePair &pair : values) {
        // operator[] adds a register that is not yet in the map. Edited and read value start out
        // equal, so a later splice works on what the meter sent.
        ItemInfo &info = infoMap[pair.first];
        info.readValue = pair.second;
        info.editedValue = pair.second;
    }
    if (!page)
        return;
    auto *leftTree = page->findChild<ParaTreeView *>(QStringLiteral("leftTree"));
    auto *rightTree = page->findChild<ParaTreeView *>(QStringLiteral("rightTree"));
    auto *selectBox = page->findChild<QComboBox *>(QStringLiteral("selectBox"));
    // Both trees are needed, because each list is the complement of the other; the class selector
    // is optional.
    if (!leftTree || !rightTree)
        return;

    // The first zero closes the list: 10, 12, 0, 14 gives 10 and 12, and 14 is not looked at.
    QVector<int> list;
    for (const ModbusValuePair &pair : values) {
        const int n = listValue(pair.second);
        if (n == 0)
            break;
        list.append(n);
    }

    const ParaCatalogue catalogue = leftTree->getParaCatalogue();
    NameVec rightList;
    int usedSpace = 0;
    // Each address is looked up in the catalogue, where an entry pairs a name with its address and
    // its number of registers. For 100, 101, 200 with a two-register reading at 100, the index
    // jumps over 101 and the used space is 3 if 200 takes one register. An address the catalogue
    // lacks is dropped and takes no space.
    for (int i = 0; i < list.size(); ++i) {
        bool found = false;
        for (const auto &cls : catalogue) {
            for (const ParaTreeEntry &entry : cls.second) {
                if (entry.second.first != list.at(i))
                    continue;
                rightList.append({cls.first, {entry.first}});
                usedSpace += entry.second.second;
                if (entry.second.second == 2)
                    ++i; // the second register of the same reading
                found = true;
                break;
            }
            // Leaves the class loop too, so an address found in two classes is listed once, under
            // the first.
            if (found)
                break;
        }
    }

    NameVec leftList;
    // A working copy that is used up: each hit removes its address, so an address listed once
    // hides one catalogue entry and not a second one with the same address.
    QVector<int> rest = list;
    for (const auto &cls : catalogue) {
        QVector<QPair<int, QString>> names;
        for (const ParaTreeEntry &entry : cls.second) {
            const int index = rest.indexOf(entry.second.first);
            if (index < 0) {
                names.append(entry.first);
                continue;
            }
            rest.remove(index);
            // After the removal the second register of the reading has moved to the same index.
            // The size check covers a list that ends after the first register.
            if (entry.second.second == 2 && index < rest.size())
                rest.remove(index);
        }
        // A class whose readings are all chosen is still added, with no names under it.
        leftList.append({cls.first, names});
    }

    leftTree->setCurrentClassName(selectBox ? selectBox->currentText() : QString());
    leftTree->setUsedSpace(usedSpace);
    leftTree->setNameList(leftList);
    rightTree->setNameList(rightList);
    // The lists hold the meter's choice now: they take the user's (NotReadItems).
    if (auto *trees = page->findChild<QWidget *>(QStringLiteral("treeWidget")))
        trees->setEnabled(true);
}

void ViewUpdater::updateDataLogSettingPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    auto *clearButton = page ? page->findChild<QPushButton *>(QStringLiteral("clearButton")) : nullptr;
    auto *sectorSpin = page ? page->findChild<QSpinBox *>(QStringLiteral("sectorSpin")) : nullptr;
    // The log is told by the digit 4 in the clear button's caption; without that button the page
    // counts as one of the others. For log 4 the sector box is disabled and the remaining space is
    // not shown.
    const bool isLog4 = clearButton && clearButton->text().contains(QLatin1Char('4'));
    if (isLog4 && sectorSpin)
        sectorSpin->setEnabled(false);

    // Has to come first: it stores the values that the lines below read back as edited values.
    updateParaPage(values, page);
    if (!page)
        return;

    if (!isLog4) {
        if (auto *sectorLabel = page->findChild<QLabel *>(QStringLiteral("sectorLabel")))
            sectorLabel->setText(QStringLiteral("Sectors (") + QString::number(restrictor->remainingLogSpace(), 10)
                                 + QStringLiteral(" remain)"));
    }

    // A register the meter sent nothing for keeps its mark of not read (NotReadItems); a
    // value shown clears it.
    int sectors = 0;
    if (sectorSpin && editedOf(integer(sectorSpin, "enum")).isValid()) {
        bool ok = false;
        // The sector count is the low byte of its word, the last two hex digits: "051F" gives 1F,
        // which is 31. The high byte belongs to the parameter count. A text that is not hex counts
        // as 0 sectors.
        sectors = toText(editedOf(integer(sectorSpin, "enum"))).right(2).toInt(&ok, 16);
        if (!ok)
            sectors = 0;
        showSpinValue(sectorSpin, sectors);
    }
    if (auto *usedLabel = page->findChild<QLabel *>(QStringLiteral("usedValueLabel")))
        refreshMaxRecord(page, decimalInt(usedLabel->text()), sectors);

    if (auto *group = page->findChild<QButtonGroup *>(QStringLiteral("timeButtonGrp"))) {
        const QVariant mode = editedOf(integer(group, "enum"));
        // The button ids are the mode numbers. A mode without a button leaves the choice as it
        // was.
        QAbstractButton *button = mode.isValid() ? group->button(toInt(mode)) : nullptr;
        if (button)
            button->setChecked(true);
    }
    if (auto *intervalSpin = page->findChild<QSpinBox *>(QStringLiteral("intervalSpin"))) {
        const QVariant minutes = editedOf(integer(intervalSpin, "enum"));
        if (minutes.isValid())
            showSpinValue(intervalSpin, toInt(minutes));
    }
    showLogTimes(page);
}

// Reads the times in the form "yyyy-MM-dd HH:mm:ss". The hex digits that writeStartTime and
// writeEndTime store do not parse in it, and then the editors keep what they show.
void ViewUpdater::showLogTimes(QWidget *page)
{
    const auto show = [](QDateTimeEdit *edit, const QDateTime &time) {
        // Cleared before the time is set, since a time equal to the editor's minimum would
        // otherwise show as the special text.
        edit->setSpecialValueText(QString());
        edit->setDateTime(time);
    };
    if (auto *startEdit = page->findChild<QDateTimeEdit *>(QStringLiteral("startEdit"))) {
        const QString start = toText(editedOf(integer(startEdit, "enum")));
        const QDateTime time = QDateTime::fromString(start, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (time.isValid())
            show(startEdit, time);
        if (auto *afterEdit = page->findChild<QDateTimeEdit *>(QStringLiteral("afterEdit"))) {
            // The time of day is cut out after the blank: "2024-05-06 07:30:00" has it at index
            // 10, and five characters from 11 give "07:30". Without a blank the text is empty and
            // does not parse.
            const int blank = start.indexOf(QLatin1Char(' '));
            const QTime after = QTime::fromString(blank >= 0 ? start.mid(blank + 1, 5) : QString(),
                                                  QStringLiteral("HH:mm"));
            if (after.isValid())
                show(afterEdit, QDateTime(afterEdit->date(), after));
        }
    }
    if (auto *endEdit = page->findChild<QDateTimeEdit *>(QStringLiteral("endEdit"))) {
        const QDateTime time = QDateTime::fromString(toText(editedOf(integer(endEdit, "enum"))),
                                                     QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (time.isValid())
            show(endEdit, time);
    }
}

// Shared by the page fill, a new selection and a new sector count, so the label follows whichever
// of the two inputs changed. A missing page or label is accepted.
void ViewUpdater::refreshMaxRecord(QWidget *root, int usedSpace, int sectors)
{
    if (auto *label = root ? root->findChild<QLabel *>(QStringLiteral("maxRecordValueLabel")) : nullptr)
        label->setText(QString::number(maxRecordCount(usedSpace, sectors), 10));
}

// Connects without a check for an earlier connection, so it should run once for each page; a
// second call would make the slots run twice for one change. The left tree reports a lack of
// space, the right one the new selection.
void ViewUpdater::trackParaPage(QWidget *page)
{
    auto *leftTree = page ? page->findChild<ParaTreeView *>(QStringLiteral("leftTree")) : nullptr;
    auto *rightTree = page ? page->findChild<ParaTreeView *>(QStringLiteral("rightTree")) : nullptr;
    if (leftTree)
        connect(leftTree, &ParaTreeView::spaceNotEnoughSig, this, &ViewUpdater::showSpaceWarning);
    if (rightTree)
        connect(rightTree, &ParaTreeView::valueChangeSig, this, &ViewUpdater::writeParaList);
}

// The slots for the spin boxes, the buttons and the time editors find their register through
// sender(), so they depend on being called by these signals. Spin boxes and time editors also
// signal values set by code, the button group just clicks.
void ViewUpdater::trackDataLogSettingPage(QWidget *page)
{
    if (!page)
        return;
    if (auto *leftTree = page->findChild<ParaTreeView *>(QStringLiteral("leftTree")))
        connect(leftTree, &ParaTreeView::spaceNotEnoughSig, this, &ViewUpdater::showSpaceWarning);
    if (auto *rightTree = page->findChild<ParaTreeView *>(QStringLiteral("rightTree")))
        connect(rightTree, &ParaTreeView::valueChangeSig, this, &ViewUpdater::writeDataLogList);
    if (auto *spin = page->findChild<QSpinBox *>(QStringLiteral("sectorSpin")))
        connect(spin, &QSpinBox::textChanged, this, &ViewUpdater::writeSectors);
    if (auto *group = page->findChild<QButtonGroup *>(QStringLiteral("timeButtonGrp")))
        connect(group, &QButtonGroup::idClicked, this, &ViewUpdater::writeLogMode);
    if (auto *spin = page->findChild<QSpinBox *>(QStringLiteral("intervalSpin")))
        connect(spin, &QSpinBox::textChanged, this, &ViewUpdater::writeInterval);
    if (auto *edit = page->findChild<QDateTimeEdit *>(QStringLiteral("afterEdit")))
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &ViewUpdater::writeAfterTime);
    if (auto *edit = page->findChild<QDateTimeEdit *>(QStringLiteral("startEdit")))
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &ViewUpdater::writeStartTime);
    if (auto *edit = page->findChild<QDateTimeEdit *>(QStringLiteral("endEdit")))
        connect(edit, &QDateTimeEdit::dateTimeChanged, this, &ViewUpdater::writeEndTime);
}

void ViewUpdater::showSpaceWarning()
{
    // The parent may be something other than a widget; the cast then gives null and the box opens
    // without an owner. exec() holds the caller until the box is closed.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), QStringLiteral("Space is Not Enough!"),
                    QMessageBox::Yes, qobject_cast<QWidget *>(parent()));
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
}

// Works by position in infoMap, which must hold this page's registers in order: the byte count at
// 0, the addresses from 1 to maxSpace, then the block text. With maxSpace 3 and the addresses 100
// and 101 the block is "0004006400650000".
void ViewUpdater::writeParaList(int maxSpace, int usedSpace, QVector<int> valueVec)
{
    // A selection larger than the block would be cut off by the meter: it is
    // never composed into a write.
    if (usedSpace > maxSpace || valueVec.size() > maxSpace) {
        qCDebug(lcView) << "Selection of" << usedSpace << "registers exceeds" << maxSpace;
        showSpaceWarning();
        return;
    }
    qCDebug(lcView) << valueVec << infoMap.size();
    QString text;
    int p = 0;
    for (auto it = infoMap.begin(); it != infoMap.end(); ++it, ++p) {
        if (p == 0) {
            // The meter is given bytes, two for each register.
            it->editedValue = usedSpace * 2;
            text = hexWord(usedSpace * 2);
        } else if (p == maxSpace + 1) {
            // The walk has passed the count and the address positions by now, so the text is
            // complete. Entries after this one are not touched.
            it->editedValue = text;
            qCDebug(lcView) << text;
        } else if (p <= maxSpace) {
            const int k = p - 1;
            if (k < valueVec.size()) {
                it->editedValue = valueVec.at(k);
                text += hexWord(valueVec.at(k));
            } else {
                // Positions beyond the selection are zeroed, so addresses of a longer earlier
                // selection do not survive, and a zero is what ends the list when it is read back.
                it->editedValue = 0;
                text += QStringLiteral("0000");
            }
        }
    }
}

// Also works by position: two words with the used space at 0 and 1, the interval at 2, then
// maxSpace addresses, and the block at maxSpace + 7. The entries between the addresses and the
// block keep their values.
void ViewUpdater::writeDataLogList(int maxSpace, int usedSpace, QVector<int> valueVec)
{
    if (usedSpace > maxSpace || valueVec.size() > maxSpace) {
        qCDebug(lcView) << "Selection of" << usedSpace << "registers exceeds" << maxSpace;
        showSpaceWarning();
        return;
    }
    QWidget *root = pageArea;
    // cleanText() leaves out prefix and suffix, so the plain number reaches the conversion.
    if (auto *spin = root ? root->findChild<QSpinBox *>(QStringLiteral("sectorSpin")) : nullptr)
        refreshMaxRecord(root, usedSpace, decimalInt(spin->cleanText()));

    QString sectorWord, intervalWord, parameterText;
    int p = 0;
    for (auto it = infoMap.begin(); it != infoMap.end(); ++it, ++p) {
        if (p == 0 || p == 1) {
            // Keeps the low byte and replaces the high one: "0A1F" with a used space of 5 becomes
            // "051F". An empty value gives "00" as the low byte.
            const QString low = toText(it->editedValue).right(2).rightJustified(2, QLatin1Char('0'));
            const QString word = hexByte(usedSpace) + low;
            it->editedValue = word;
            if (p == 1)
                sectorWord = word;
        } else if (p == 2) {
            intervalWord = hexWord(toInt(it->editedValue));
        } else if (p < maxSpace + 3) {
            const int k = p - 3;
            if (k < valueVec.size()) {
                it->editedValue = valueVec.at(k);
                parameterText += hexWord(valueVec.at(k));
            } else {
                it->editedValue = 0;
                parameterText += QStringLiteral("0000");
            }
        } else if (p == maxSpace + 7) {
            // Sector word, interval word, then the addresses, four digits each. writeSectors and
            // writeInterval replace the first two parts by these offsets, so the order must stay
            // the same in all three.
            it->editedValue = sectorWord + intervalWord + parameterText;
            qCDebug(lcView) << it->editedValue;
        }
    }
}

void ViewUpdater::writeSectors(QString text)
{
    QObject *spin = sender();
    const int sectors = decimalInt(text);
    QWidget *root = pageArea;
    if (auto *usedLabel = root ? root->findChild<QLabel *>(QStringLiteral("usedValueLabel")) : nullptr)
        refreshMaxRecord(root, decimalInt(usedLabel->text()), sectors);
    const int sectorId = integer(spin, "enum");
    // The mirror of writeDataLogList: the high byte with the parameter count stays and the low one
    // changes, so "0503" with 10 sectors becomes "050A".
    const QString word = padded(toText(editedOf(sectorId)), 2).left(2) + hexByte(sectors);
    setEdited(sectorId, word);
    const int blockId = writeAllFirstId();
    const QString block = toText(editedOf(blockId));
    // The new word takes the place of the block's first four digits; the interval and the
    // addresses behind it are kept.
    setEdited(blockId, word + block.mid(4));
    qCDebug(lcView) << editedOf(blockId);
}

void ViewUpdater::writeLogMode(int id)
{
    setEdited(integer(sender(), "enum"), id);
    const int blockId = writeAllSecondId();
    const QString block = padded(toText(editedOf(blockId)), writeAll2Length);
    // The mode fills the first four digits, and the last 24, start and end time, stay. Mode 2
    // gives "0002" in front of them.
    setEdited(blockId, hexWord(id) + block.right(24));
    qCDebug(lcView) << editedOf(blockId);
}

void ViewUpdater::writeInterval(QString text)
{
    auto *spin = qobject_cast<QSpinBox *>(sender());
    QString number = text;
    // textChanged passes the text with its suffix, which would get in the way of the number: with
    // the suffix " min", "15 min" is cut to "15".
    if (spin && !spin->suffix().isEmpty() && number.endsWith(spin->suffix()))
        number.chop(spin->suffix().length());
    const int minutes = decimalInt(number.trimmed());
    setEdited(integer(sender(), "enum"), minutes);
    const int blockId = writeAllFirstId();
    const QString block = padded(toText(editedOf(blockId)), 8);
    // Digits 4 to 7 hold the interval. Padding to 8 makes sure the sector word before them is
    // there: "051F000F" with 30 minutes becomes "051F001E".
    setEdited(blockId, block.left(4) + hexWord(minutes) + block.mid(8));
    qCDebug(lcView) << editedOf(blockId);
}

void ViewUpdater::writeAfterTime(QDateTime dateTime)
{
    auto *group = pageArea ? pageArea->findChild<QButtonGroup *>(QStringLiteral("timeButtonGrp")) : nullptr;
    QAbstractButton *afterButton = group ? group->button(2) : nullptr;
    // This editor counts while button 2 is checked. Otherwise its changes are ignored, so they
    // cannot overwrite a start time set through the start editor.
    if (!afterButton || !afterButton->isChecked())
        return;
    const QString hourMinute = hexTimeFields(FieldNumbers::dateTimeText(dateTime, QStringLiteral("HHmm")));
    const int startId = integer(sender(), "enum");
    const QString start = padded(toText(editedOf(startId)), 12);
    setEdited(startId, start.left(6) + hourMinute + start.right(2));
    const int blockId = writeAllSecondId();
    const QString block = padded(toText(editedOf(blockId)), writeAll2Length);
    // Mode and date take the first 10 digits, hour and minute the next 4, and the seconds with the
    // end time the last 14. The part overlaps the one writeStartTime fills, so the later of the
    // two edits stands.
    setEdited(blockId, block.left(10) + hourMinute + block.right(14));
    qCDebug(lcView) << editedOf(blockId);
}

void ViewUpdater::writeStartTime(QDateTime dateTime)
{
    const QString time = hexTimeFields(FieldNumbers::dateTimeText(dateTime, QStringLiteral("yyMMddHHmmss")));
    setEdited(integer(sender(), "enum"), time);
    const int blockId = writeAllSecondId();
    const QString block = padded(toText(editedOf(blockId)), writeAll2Length);
    // Digits 4 to 15 are the start time, between the mode on the left and the 12 digits of the end
    // time on the right.
    setEdited(blockId, block.left(4) + time + block.right(12));
    qCDebug(lcView) << editedOf(blockId);
}

void ViewUpdater::writeEndTime(QDateTime dateTime)
{
    const QString time = hexTimeFields(FieldNumbers::dateTimeText(dateTime, QStringLiteral("yyMMddHHmmss")));
    setEdited(integer(sender(), "enum"), time);
    const int blockId = writeAllSecondId();
    const QString block = padded(toText(editedOf(blockId)), writeAll2Length);
    // The end time closes the block, so mode and start time, 16 digits, are kept and nothing
    // follows.
    setEdited(blockId, block.left(16) + time);
    qCDebug(lcView) << editedOf(blockId);
}
