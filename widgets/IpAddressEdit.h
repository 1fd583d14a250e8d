#pragma once

#include <QLineEdit>
#include <QString>

class QKeyEvent;

// A field for an IPv4 address: four groups of up to three digits behind the input mask
// "999.999.999.999;_", "_" standing for an empty place.
//
// What it holds is what it shows: text() leaves the mask's blanks out, so a Backspace inside
// a group ("010" showing "0_0") would make a number nobody typed ("00"). addressText() keeps
// a blank between two digits, where an address rule refuses it.
//
// A key is never dropped without a sign: typed at the end of the field, it goes after the
// last digit shown, and a digit after a full address starts a new address with it; any
// other key the mask does not take shows the reason beside the field.
class IpAddressEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit IpAddressEdit(QWidget *parent = nullptr);

    static const char *const inputMaskText;

    // The address as the field shows it, each group without the blanks before and after its
    // digits; a blank between digits stays, as "_". Without a mask: the text.
    QString addressText() const;

    // Why a key the field did not take was not taken (the text shown beside the field).
    static QString droppedKeyReason(const QString &key);

signals:
    // addressText() after every change of what the field shows.
    void addressChanged(const QString &address);
    // A key the field did not take; its reason is shown beside the field.
    void droppedKey(const QString &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool hasNoPlaceAfterCursor() const;
};
