#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <span>

namespace tw {

// How a line of server.cfg carries the value of its field.
enum class ValueForm {
    None,               // the literal alone (the first line)
    Text,               // literal + the text as typed
    QuotedText,         // literal + "text"
    Password,           // literal + text, commented ("//" in front) when the text is blank
    Switch,             // literal + check-box state in signed number form
    Mode,               // literal + selected position in signed number form
    CommentedWhenSet,   // the literal, commented unless the check box is unchecked
    CommentedWhenClear, // the literal, commented when the check box is unchecked
};

// What the reader does with a line.
enum class ReaderAction {
    MatchFirstLine, // must equal the literal, else the file is left alone
    ServerName,     // the quoted text after the first blank
    Text,           // everything after the first blank (the whole line when it has none)
    Password,       // everything after the first blank; nothing when the line has none
    CheckState,     // a number 0..2 after the first blank
    Selection,      // a number -1..2 after the first blank
    Skip,
};

struct ServerVariableRow {
    const char* literal;
    const char* field; // key of the form's field that supplies and receives the value; "" for none
    ValueForm form;
    ReaderAction reader;
    bool optionalFromHere; // a file may end before this line
};

// The 45 lines of server.cfg, in file order. The writer renders them and the reader walks them.
std::span<const ServerVariableRow> serverVariableTable();

// The first line of every server.cfg the launcher writes.
QString serverCfgFirstLine();

// The values of the fields server.cfg carries, by field key ("serverName", "friendlyFire", ...):
// texts, and numbers for the switches (0 off, 1 on, 2 grayed) and the chase-camera mode's position
// (-1 none).
struct FieldValues {
    QHash<QString, QString> texts;
    QHash<QString, int> numbers;
};

// Every field whose edit rewrites server.cfg: each field of the table except the disabled
// "filterBan", plus "challengeTime", which carries no line but still rewrites the file.
QStringList writeOnEditFields();

// A text is blank when it does not sort after a single space in character-code order:
// empty, one space, or beginning with a character below the space.
bool isBlankText(const QString& text);

// " 0", " 23", "-1": a blank before zero or a positive number, a minus sign before a negative one.
QString signedNumberForm(int number);

} // namespace tw
