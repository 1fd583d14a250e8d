#pragma once

// What widget a register item becomes: the int item kind of an ItemDefinition.
namespace ItemKind {
enum : int {
    Label = 0,        // value label (caption, value, unit)
    ReadingLabel = 1, // value label of a reading page
    Button = 2,       // command button "clearButton"
    SaveButton = 3,   // "Save Button" entry of a reading table (register id 0)
    CheckBox = 4,
    BitCheckBox = 5, // check box bound to one bit of a bit-string register
    Radio = 6,
    BitRadio = 7, // radio group bound to one bit of a bit-string register
    ComboBox = 8,
    BitComboBox = 9, // combo box bound to a two-character field of a bit string
    LineEdit = 10,   // line edit with a range
    IpEdit = 11,
    SpinBox = 12,
    Clock = 13,                      // device clock, built by the reading number page
    DateTimeMonthDayHourMinute = 14, // "MM-dd HH:mm"
    DateMonthDay = 15,               // "MM-dd"
    TimeHourMinute = 16,             // "HH:mm"
    DateTimeDayTime = 17,            // "dd HH:mm:ss"
    TableCell = 18,                  // table number cell
    BarValue = 19,                   // bar-chart value
    PhasorPart = 20,                 // real or imaginary part of a phasor
    PhaseAngle = 21,
    SixCells = 22,   // fills six cells of a table row
    TwoCells = 23,   // fills two cells of a table row
    TextCell = 24,   // table cell through "intToStringTable"
    ScaledCell = 25, // table cell with unit, value and primary tables
    UnitCell = 26,   // table cell with a unit table
    PlainCell = 27,  // table cell without primary scaling
    NoWidget = 28    // register that holds a selection; no widget of its own
};
} // namespace ItemKind
