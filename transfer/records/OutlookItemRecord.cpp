/*
 * Turns the add-in's '|'-separated item records into property values and back, using one constant
 * table per kind that gives each element's property name and Form. Layout picks the table from the
 * kind text. Read cuts the record into views, pairs layout row r with piece r+1 and converts that
 * piece by the row's Form, taking names from lists built once in propertyNames. Write goes the
 * other way, putting RegionalText::fromValue of each mapped property at its row's piece. Several
 * contact records are joined, split and counted by the 0x81 separator; the tables and cached name
 * lists are the only shared state and never change once built.
 */
#include "transfer/records/OutlookItemRecord.h"

#include "platform/RegionalText.h"
#include "transfer/records/NumericPrefix.h"

#include <QVarLengthArray>

#include <array>

namespace OutlookItemRecord {

namespace {

using F = Form;

// Contact: elements 1 to 114.
constexpr std::array<Element, 114> kContact{{
    {"Account", F::Text},                          // 1
    {"Anniversary", F::TextIfNotEmpty},            // 2
    {"AssistantName", F::Text},                    // 3
    {"AssistantTelephoneNumber", F::Text},         // 4
    {"BillingInformation", F::Text},               // 5
    {"Birthday", F::DateIfNotEmpty},               // 6
    {"Body", F::Text},                             // 7
    {"Business2TelephoneNumber", F::Text},         // 8
    {"BusinessAddress", F::Text},                  // 9
    {"BusinessAddressCity", F::Text},              // 10
    {"BusinessAddressCountry", F::Text},           // 11
    {"BusinessAddressPostalCode", F::Text},        // 12
    {"BusinessAddressPostOfficeBox", F::Text},     // 13
    {"BusinessAddressState", F::Text},             // 14
    {"BusinessAddressStreet", F::Text},            // 15
    {"BusinessFaxNumber", F::Text},                // 16
    {"BusinessHomePage", F::Text},                 // 17
    {"BusinessTelephoneNumber", F::Text},          // 18
    {"CallbackTelephoneNumber", F::Text},          // 19
    {"CarTelephoneNumber", F::Text},               // 20
    {"Categories", F::Text},                       // 21
    {"Children", F::Text},                         // 22
    {"CompanyMainTelephoneNumber", F::Text},       // 23
    {"CompanyName", F::Text},                      // 24
    {"ComputerNetworkName", F::Text},              // 25
    {"CustomerID", F::Text},                       // 26
    {"Department", F::Text},                       // 27
    {"Email1Address", F::Text},                    // 28
    {"Email1AddressType", F::Text},                // 29
    {nullptr, F::NotRead},                         // 30
    {"Email2Address", F::Text},                    // 31
    {"Email2AddressType", F::Text},                // 32
    {nullptr, F::NotRead},                         // 33
    {"Email3Address", F::Text},                    // 34
    {"Email3AddressType", F::Text},                // 35
    {nullptr, F::NotRead},                         // 36
    {"FileAs", F::Text},                           // 37
    {"FirstName", F::Text},                        // 38
    {"FormDescription", F::Text},                  // 39
    {"FTPSite", F::Text},                          // 40
    {"FullName", F::Text},                         // 41
    {"Gender", F::TextIfNotEmpty},                 // 42
    {"GovernmentIDNumber", F::Text},               // 43
    {"Hobby", F::Text},                            // 44
    {"Home2TelephoneNumber", F::Text},             // 45
    {"HomeAddress", F::Text},                      // 46
    {"HomeAddressCity", F::Text},                  // 47
    {"HomeAddressCountry", F::Text},               // 48
    {"HomeAddressPostalCode", F::Text},            // 49
    {"HomeAddressPostOfficeBox", F::Text},         // 50
    {"HomeAddressState", F::Text},                 // 51
    {"HomeAddressStreet", F::Text},                // 52
    {"HomeFaxNumber", F::Text},                    // 53
    {"HomeTelephoneNumber", F::Text},              // 54
    {"IMAddress", F::Text},                        // 55
    {"Importance", F::TextIfNotEmpty},             // 56
    {"Initials", F::Text},                         // 57
    {"InternetFreeBusyAddress", F::Text},          // 58
    {"ISDNNumber", F::Text},                       // 59
    {"JobTitle", F::Text},                         // 60
    {"Journal", F::TextIfNotEmpty},                // 61
    {"Language", F::Text},                         // 62
    {"LastName", F::Text},                         // 63
    {"MailingAddress", F::Text},                   // 64
    {"MailingAddressCity", F::Text},               // 65
    {"MailingAddressCountry", F::Text},            // 66
    {"MailingAddressPostalCode", F::Text},         // 67
    {"MailingAddressPostOfficeBox", F::Text},      // 68
    {"MailingAddressState", F::Text},              // 69
    {"MailingAddressStreet", F::Text},             // 70
    {"ManagerName", F::Text},                      // 71
    {"MessageClass", F::Text},                     // 72
    {"MiddleName", F::Text},                       // 73
    {"Mileage", F::Text},                          // 74
    {"MobileTelephoneNumber", F::Text},            // 75
    {"NetMeetingAlias", F::Text},                  // 76
    {"NetMeetingServer", F::Text},                 // 77
    {"NickName", F::Text},                         // 78
    {"NoAging", F::TextIfNotEmpty},                // 79
    {"OfficeLocation", F::Text},                   // 80
    {"OrganizationalIDNumber", F::Text},           // 81
    {"OtherAddress", F::Text},                     // 82
    {"OtherAddressCity", F::Text},                 // 83
    {"OtherAddressCountry", F::Text},              // 84
    {"OtherAddressPostalCode", F::Text},           // 85
    {"OtherAddressPostOfficeBox", F::Text},        // 86
    {"OtherAddressState", F::Text},                // 87
    {"OtherAddressStreet", F::Text},               // 88
    {"OtherFaxNumber", F::Text},                   // 89
    {"OtherTelephoneNumber", F::Text},             // 90
    {"PagerNumber", F::Text},                      // 91
    {"PersonalHomePage", F::Text},                 // 92
    {"PrimaryTelephoneNumber", F::Text},           // 93
    {"Profession", F::Text},                       // 94
    {"RadioTelephoneNumber", F::Text},             // 95
    {"ReferredBy", F::Text},                       // 96
    {"SelectedMailingAddress", F::TextIfNotEmpty}, // 97
    {"Sensitivity", F::AlwaysZero},                // 98
    {"Spouse", F::Text},                           // 99
    {"Subject", F::Text},                          // 100
    {"Suffix", F::Text},                           // 101
    {"TelexNumber", F::Text},                      // 102
    {"Title", F::Text},                            // 103
    {"TTYTDDTelephoneNumber", F::Text},            // 104
    {"UnRead", F::BoolIfNotEmpty},                 // 105
    {"User1", F::Text},                            // 106
    {"User2", F::Text},                            // 107
    {"User3", F::Text},                            // 108
    {"User4", F::Text},                            // 109
    {"UserCertificate", F::Text},                  // 110
    {"WebPage", F::Text},                          // 111
    {"YomiCompanyName", F::Text},                  // 112
    {"YomiFirstName", F::TextIfNotEmpty},          // 113
    {"YomiLastName", F::Text},                     // 114
}};

// Appointment: Start and End stand in each other's alphabetical places.
constexpr std::array<Element, 33> kCalendar{{
    {"AllDayEvent", F::FalseWhenEmpty},                   // 1
    {"BillingInformation", F::Text},                      // 2
    {"Body", F::Text},                                    // 3
    {"Categories", F::Text},                              // 4
    {"Companies", F::Text},                               // 5
    {"ConferenceServerAllowExternal", F::FalseWhenEmpty}, // 6
    {"ConferenceServerPassword", F::Text},                // 7
    {"Duration", F::Number},                              // 8
    {"Start", F::NowWhenEmpty},                           // 9
    {"InternetCodepage", F::Number},                      // 10
    {"IsOnlineMeeting", F::FalseWhenEmpty},               // 11
    {"Location", F::Text},                                // 12
    {"MessageClass", F::Text},                            // 13
    {"Mileage", F::Text},                                 // 14
    {"NetMeetingAutoStart", F::FalseWhenEmpty},           // 15
    {"NetMeetingDocPathName", F::Text},                   // 16
    {"NetMeetingOrganizerAlias", F::Text},                // 17
    {"NetMeetingServer", F::Text},                        // 18
    {"NetShowURL", F::Text},                              // 19
    {"NoAging", F::FalseWhenEmpty},                       // 20
    {"OptionalAttendees", F::Text},                       // 21
    {"ReminderMinutesBeforeStart", F::Number},            // 22
    {"ReminderOverrideDefault", F::FalseWhenEmpty},       // 23
    {"ReminderPlaySound", F::FalseWhenEmpty},             // 24
    {"ReminderSet", F::FalseWhenEmpty},                   // 25
    {"ReminderSoundFile", F::Text},                       // 26
    {"ReplyTime", F::NowWhenEmpty},                       // 27
    {"RequiredAttendees", F::Text},                       // 28
    {"Resources", F::Text},                               // 29
    {"ResponseRequested", F::FalseWhenEmpty},             // 30
    {"End", F::NowWhenEmpty},                             // 31
    {"Subject", F::Text},                                 // 32
    {"UnRead", F::FalseWhenEmpty},                        // 33
}};

// Journal entry: Start and End likewise swapped.
constexpr std::array<Element, 18> kJournal{{
    {"BillingInformation", F::Text},   // 1
    {"Body", F::Text},                 // 2
    {"Categories", F::Text},           // 3
    {"Companies", F::Text},            // 4
    {"ContactNames", F::Text},         // 5
    {"DocPosted", F::FalseWhenEmpty},  // 6
    {"DocPrinted", F::FalseWhenEmpty}, // 7
    {"DocRouted", F::FalseWhenEmpty},  // 8
    {"DocSaved", F::FalseWhenEmpty},   // 9
    {"Duration", F::Number},           // 10
    {"Start", F::NowWhenEmpty},        // 11
    {"MessageClass", F::Text},         // 12
    {"Mileage", F::Text},              // 13
    {"NoAging", F::FalseWhenEmpty},    // 14
    {"End", F::NowWhenEmpty},          // 15
    {"Subject", F::Text},              // 16
    {"Type", F::Text},                 // 17
    {"UnRead", F::FalseWhenEmpty},     // 18
}};

// Note.
constexpr std::array<Element, 6> kNote{{
    {"Body", F::Text},       // 1
    {"Categories", F::Text}, // 2
    {"Height", F::Number},   // 3
    {"Left", F::Number},     // 4
    {"Top", F::Number},      // 5
    {"Width", F::Number},    // 6
}};

// Task.
constexpr std::array<Element, 30> kTask{{
    {"ActualWork", F::Number},                      // 1
    {"BillingInformation", F::Text},                // 2
    {"Body", F::Text},                              // 3
    {"CardData", F::Text},                          // 4
    {"Categories", F::Text},                        // 5
    {"Companies", F::Text},                         // 6
    {"Complete", F::FalseWhenEmpty},                // 7
    {"ContactNames", F::Text},                      // 8
    {"DateCompleted", F::NowWhenEmpty},             // 9
    {"DueDate", F::NowWhenEmpty},                   // 10
    {"InternetCodepage", F::Number},                // 11
    {"MessageClass", F::Text},                      // 12
    {"Mileage", F::Text},                           // 13
    {"NoAging", F::FalseWhenEmpty},                 // 14
    {"Ordinal", F::Number},                         // 15
    {"Owner", F::Text},                             // 16
    {"PercentComplete", F::Number},                 // 17
    {"ReminderOverrideDefault", F::FalseWhenEmpty}, // 18
    {"ReminderPlaySound", F::FalseWhenEmpty},       // 19
    {"ReminderSet", F::FalseWhenEmpty},             // 20
    {"ReminderSoundFile", F::Text},                 // 21
    {"ReminderTime", F::NowWhenEmpty},              // 22
    {"Role", F::Text},                              // 23
    {"SchedulePlusPriority", F::Text},              // 24
    {"StartDate", F::NowWhenEmpty},                 // 25
    {"StatusOnCompletionRecipients", F::Text},      // 26
    {"StatusUpdateRecipients", F::Text},            // 27
    {"Subject", F::Text},                           // 28
    {"TeamTask", F::FalseWhenEmpty},                // 29
    {"TotalWork", F::Number},                       // 30
}};

} // namespace

namespace {

// The property names of a layout as texts, made once: every record of
// thousands shares them instead of making its own.
QList<QString> namesOf(std::span<const Element> layout)
{
    // One QString per element in row order, with a null QString for rows whose property is
    // nullptr, so names[row] always lines up with layout[row].
    QList<QString> names;
    names.reserve(qsizetype(layout.size()));
    for (const Element &e : layout)
        names.append(e.property ? QString::fromLatin1(e.property) : QString());
    return names;
}

// Matches the span to a table by the address of its first element, not by content; an empty span
// from an unknown kind matches none and gets the empty list. The five lists are built on the first
// call only, and C++ makes that first initialization of function statics thread-safe.
const QList<QString> &propertyNames(std::span<const Element> layout)
{
    static const QList<QString> contact = namesOf(kContact);
    static const QList<QString> calendar = namesOf(kCalendar);
    static const QList<QString> journal = namesOf(kJournal);
    static const QList<QString> note = namesOf(kNote);
    static const QList<QString> task = namesOf(kTask);
    static const QList<QString> none;
    for (const auto &[known, names] :
         {std::pair{kContact.data(), &contact}, std::pair{kCalendar.data(), &calendar},
          std::pair{kJournal.data(), &journal}, std::pair{kNote.data(), &note},
          std::pair{kTask.data(), &task}}) {
        if (layout.data() == known)
            return *names;
    }
    return none;
}

} // namespace

// The comparison is exact and case-sensitive: "contact" or "Contacts" gives an empty span, for
// which Read returns no values and Write an empty string.
std::span<const Element> Layout(const QString &kind)
{
    if (kind == QLatin1String("Contact"))
        return kContact;
    if (kind == QLatin1String("Calendar"))
        return kCalendar;
    if (kind == QLatin1String("Journal"))
        return kJournal;
    if (kind == QLatin1String("Note"))
        return kNote;
    if (kind == QLatin1String("Task"))
        return kTask;
    return {};
}

// Layout row r is read from piece r+1, piece 0 being skipped. Example: the Contact record "|Acme|"
// splits into "", "Acme", "": Account gets "Acme"; Anniversary, a TextIfNotEmpty row, is empty and
// skipped; rows from the third on have no piece, except Sensitivity, which as AlwaysZero yields
// 0.0 regardless. The result is two values.
QList<Value> Read(const QString &kind, const QString &record, const QDateTime &now)
{
    QList<Value> values;
    // An empty record gives no values, not even the AlwaysZero ones; a record of just "|" is not
    // empty and does give them, along with an empty Account for a Contact.
    if (record.isEmpty())
        return values;
    const std::span<const Element> layout = Layout(kind);
    const QList<QString> &names = propertyNames(layout);
    // The layout size bounds what Read can append, since each row adds at most one value.
    values.reserve(qsizetype(layout.size()));
    // The elements as pieces of the record: only a value handed on becomes a
    // text of its own.
    QVarLengthArray<QStringView, 128> elements;
    const QStringView all(record);
    // Every separator ends a piece and the text after the last one is a piece too, so n separators
    // give n+1 pieces and a trailing "|" adds an empty last piece. The views point into record,
    // which outlives them. The 128 inline slots cover the 115 pieces of a full Contact record
    // without a heap allocation; longer records spill to the heap.
    for (qsizetype from = 0;;) {
        const qsizetype at = all.indexOf(kElementSeparator, from);
        if (at < 0) {
            elements.append(all.sliced(from));
            break;
        }
        elements.append(all.sliced(from, at - from));
        from = at + 1;
    }
    for (size_t row = 0; row < layout.size(); ++row) {
        const Element &e = layout[row];
        const qsizetype index = qsizetype(row) + 1;
        const QString &property = names[qsizetype(row)];
        // Tested before the length check, so the property gets 0 even when the record ends before
        // its element.
        if (e.form == F::AlwaysZero) {
            values.append({property, 0.0});
            continue;
        }
        if (index >= elements.size())
            continue; // the record ended early: the property is not touched
        // A NotRead row still occupies its piece, which keeps every later row on its own element.
        if (e.form == F::NotRead)
            continue;
        const QStringView text = elements[index];
        switch (e.form) {
        case F::Text:
            values.append({property, text.toString()});
            break;
        case F::TextIfNotEmpty:
            if (!text.isEmpty())
                values.append({property, text.toString()});
            break;
        // Every text gives a value: "15 min" gives 15.0 since blanks are skipped and reading stops
        // at "m", while "abc" or an empty piece gives 0.
        case F::Number:
            values.append({property, NumericPrefix(text.toString())});
            break;
        // No value is added when RegionalText::toDateValue gives none, so the property keeps what
        // it had.
        case F::DateIfNotEmpty:
            if (const std::optional<QVariant> date = RegionalText::toDateValue(text.toString()))
                values.append({property, *date});
            break;
        case F::BoolIfNotEmpty:
            if (const std::optional<bool> flag = RegionalText::toBoolean(text.toString()))
                values.append({property, *flag});
            break;
        // A non-empty piece is handed on as text, not turned into a Boolean here; only the empty
        // case becomes false.
        case F::FalseWhenEmpty:
            values.append({property, text.isEmpty() ? QVariant(false) : QVariant(text.toString())});
            break;
        // now comes from the caller, so every NowWhenEmpty row in the record gets the same moment.
        case F::NowWhenEmpty:
            values.append({property, text.isEmpty() ? QVariant(now) : QVariant(text.toString())});
            break;
        // Both are handled before the switch; listed so that the switch names every Form.
        case F::NotRead:
        case F::AlwaysZero:
            break;
        }
    }
    return values;
}

// Empty pieces, such as those from a leading, trailing or doubled 0x81, are dropped, matching
// CountContacts.
QStringList SplitContacts(const QString &text)
{
    return text.split(kContactSeparator, Qt::SkipEmptyParts);
}

// Counts the non-empty runs between 0x81 bytes, the same rule SplitContacts applies to text.
// Example: the bytes 0x81 'a' 0x81 0x81 'b' have runs "", "a", "", "b" and give 2; bytes without
// 0x81 give 1 when non-empty and 0 when empty.
qsizetype CountContacts(QByteArrayView bytes)
{
    qsizetype count = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = bytes.indexOf('\x81', from);
        const qsizetype end = at < 0 ? bytes.size() : at;
        // A run is counted only when it has at least one byte, so adjacent separators and
        // separators at either end add nothing.
        if (end > from)
            ++count;
        if (at < 0)
            return count;
        from = at + 1;
    }
}

// Starts from layout.size()+1 empty strings, so element 0 and every row whose property is nullptr
// or missing from the map stay empty. Example: a Note with only Body "hi" gives "|hi|||||", seven
// elements for six rows. An unknown kind gives one empty element and so an empty string. Keys are
// matched by exact property name; others are ignored.
QString Write(const QString &kind, const QVariantMap &properties)
{
    const std::span<const Element> layout = Layout(kind);
    QStringList elements(qsizetype(layout.size()) + 1);
    for (size_t row = 0; row < layout.size(); ++row) {
        const Element &e = layout[row];
        if (!e.property)
            continue;
        const auto found = properties.constFind(QLatin1String(e.property));
        // A row is filled whatever its Form, so an AlwaysZero property present in the map is
        // written even though Read never takes it back.
        if (found != properties.cend())
            elements[qsizetype(row) + 1] = RegionalText::fromValue(*found);
    }
    return elements.join(kElementSeparator);
}

// No record is filtered out here: empty records become empty pieces, which SplitContacts drops on
// the way back.
QString JoinContacts(const QStringList &records)
{
    return records.join(kContactSeparator);
}

} // namespace OutlookItemRecord
