// The IP address field through its real input mask, key by key as the user types.
#include "entry/RegisterRule.h"
#include "pages/DataType.h"
#include "widgets/IpAddressEdit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

class TestIpAddressEdit : public QObject
{
    Q_OBJECT

private slots:
    void backspaceInsideGroup_data();
    void backspaceInsideGroup();
    void typingOverFullAddress_data();
    void typingOverFullAddress();
    void droppedKeyIsSigned_data();
    void droppedKeyIsSigned();

private:
    // A shown field with the address in it, the cursor at position.
    void fill(IpAddressEdit &edit, const QString &address, int position);
};

void TestIpAddressEdit::fill(IpAddressEdit &edit, const QString &address, int position)
{
    edit.show();
    edit.setFocus();
    edit.setText(address);
    edit.setCursorPosition(position);
}

void TestIpAddressEdit::backspaceInsideGroup_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("key");
    QTest::newRow("010 becomes 0_0") << "192.168.010.100" << 10 << "192.168.0_0.100"
                                     << "192.168.0_0.100" << false << int(Qt::Key_Backspace);
    QTest::newRow("125 becomes 1_5") << "125.1.1.1" << 2 << "1_5.1__.1__.1__"
                                     << "1_5.1.1.1" << false << int(Qt::Key_Backspace);
    QTest::newRow("Delete inside") << "192.168.010.100" << 9 << "192.168.0_0.100"
                                   << "192.168.0_0.100" << false << int(Qt::Key_Delete);
    // A blank before or after the digits leaves a shorter number, as shown.
    QTest::newRow("first digit gone") << "192.168.010.100" << 9 << "192.168._10.100"
                                      << "192.168.10.100" << true << int(Qt::Key_Backspace);
    QTest::newRow("last digit gone") << "192.168.010.100" << 10 << "192.168.01_.100"
                                     << "192.168.01.100" << true << int(Qt::Key_Delete);
}

// A Backspace inside a group leaves a blank between its digits: the field records the
// address as it shows it, and the address rule refuses it, rather than "00" or "15".
void TestIpAddressEdit::backspaceInsideGroup()
{
    QFETCH(QString, address);
    QFETCH(int, position);
    QFETCH(QString, shown);
    QFETCH(QString, recorded);
    QFETCH(bool, taken);
    QFETCH(int, key);
    IpAddressEdit edit;
    fill(edit, address, position);
    QSignalSpy changed(&edit, &IpAddressEdit::addressChanged);
    QTest::keyClick(&edit, Qt::Key(key));
    QCOMPARE(edit.displayText(), shown);
    QCOMPARE(edit.addressText(), recorded);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), recorded);
    const EntryRefusal refusal = RegisterRule(DataType::DottedBytes, 2).refusal(edit.addressText());
    QCOMPARE(refusal.taken(), taken);
    if (!taken)
        QCOMPARE(refusal.reason, EntryRefusal::IpAddress);
}

void TestIpAddressEdit::typingOverFullAddress_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("address");
    QTest::newRow("loopback") << "192.168.1.254"
                              << "127.0.0.1"
                              << "127.0.0.1";
    QTest::newRow("digits only") << "192.168.1.254"
                                 << "010000000021"
                                 << "010.000.000.021";
    // With room left, a key typed at the end goes after the last digit.
    QTest::newRow("last part short") << "192.168.1.25"
                                     << "4"
                                     << "192.168.1.254";
    QTest::newRow("last part empty") << "192.168.1."
                                     << "5.7"
                                     << "192.168.15.7";
}

// Clicked at the end of a full address and typed over without selecting: the keys make the
// new address, none is dropped.
void TestIpAddressEdit::typingOverFullAddress()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, address);
    IpAddressEdit edit;
    fill(edit, stored, 0);
    edit.end(false);
    QSignalSpy dropped(&edit, &IpAddressEdit::droppedKey);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), address);
    QCOMPARE(edit.addressText(), address);
    QCOMPARE(dropped.count(), 0);
}

void TestIpAddressEdit::droppedKeyIsSigned_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("key");
    QTest::newRow("letter") << "192.168.1.254" << 4 << "x";
    QTest::newRow("comma") << "192.168.1.254" << 8 << ",";
    QTest::newRow("dot at the end") << "192.168.1.254" << 15 << ".";
}

// A key the mask takes nowhere changes nothing and says why beside the field.
void TestIpAddressEdit::droppedKeyIsSigned()
{
    QFETCH(QString, address);
    QFETCH(int, position);
    QFETCH(QString, key);
    IpAddressEdit edit;
    fill(edit, address, position);
    const QString before = edit.displayText();
    QSignalSpy dropped(&edit, &IpAddressEdit::droppedKey);
    QTest::keyClicks(&edit, key);
    QCOMPARE(edit.displayText(), before);
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().first().toString(), key);
    QTRY_COMPARE(QToolTip::text(), IpAddressEdit::droppedKeyReason(key));
}

QTEST_MAIN(TestIpAddressEdit)
#include "tst_IpAddressEdit.moc"
