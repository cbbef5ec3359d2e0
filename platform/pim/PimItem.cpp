/*
 * Converts values given for item properties into each property's type, and keeps the start, end
 * and duration of timed items in step. A constexpr table lists the properties that are not text,
 * grouped by kind. At compile time it is cut into one span per kind number, so typeOf() scans only
 * the rows of the item's kind, and any name not found there is text. convert() uses that type to
 * keep, coerce or refuse a value, with RegionalText reading text. set() stores the converted value
 * and, for appointments and journal entries, derives End from Start and Duration, or Duration from
 * End.
 */
#include "platform/pim/PimItem.h"

#include "platform/LocalTime.h"
#include "platform/RegionalText.h"
#include "platform/pim/PimMinutes.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <span>

namespace {

using namespace Qt::StringLiterals;
using FieldType = PimItem::Type;
using K = PimItemKind;

struct TypedProperty
{
    PimItemKind kind;
    QLatin1StringView name; // its length known here, not counted at every look-up
    FieldType type;
};

// Every property that is not text; the rest are.
constexpr TypedProperty kTyped[] = {
    {K::Contact, "Anniversary"_L1, FieldType::DateTime},
    {K::Contact, "Birthday"_L1, FieldType::DateTime},
    {K::Contact, "Gender"_L1, FieldType::Number},
    {K::Contact, "Importance"_L1, FieldType::Number},
    {K::Contact, "Journal"_L1, FieldType::Boolean},
    {K::Contact, "NoAging"_L1, FieldType::Boolean},
    {K::Contact, "SelectedMailingAddress"_L1, FieldType::Number},
    {K::Contact, "Sensitivity"_L1, FieldType::Number},
    {K::Contact, "UnRead"_L1, FieldType::Boolean},
    {K::Appointment, "AllDayEvent"_L1, FieldType::Boolean},
    {K::Appointment, "ConferenceServerAllowExternal"_L1, FieldType::Boolean},
    {K::Appointment, "Duration"_L1, FieldType::Number},
    {K::Appointment, "Start"_L1, FieldType::DateTime},
    {K::Appointment, "InternetCodepage"_L1, FieldType::Number},
    {K::Appointment, "IsOnlineMeeting"_L1, FieldType::Boolean},
    {K::Appointment, "NetMeetingAutoStart"_L1, FieldType::Boolean},
    {K::Appointment, "NoAging"_L1, FieldType::Boolean},
    {K::Appointment, "ReminderMinutesBeforeStart"_L1, FieldType::Number},
    {K::Appointment, "ReminderOverrideDefault"_L1, FieldType::Boolean},
    {K::Appointment, "ReminderPlaySound"_L1, FieldType::Boolean},
    {K::Appointment, "ReminderSet"_L1, FieldType::Boolean},
    {K::Appointment, "ReplyTime"_L1, FieldType::DateTime},
    {K::Appointment, "ResponseRequested"_L1, FieldType::Boolean},
    {K::Appointment, "End"_L1, FieldType::DateTime},
    {K::Appointment, "UnRead"_L1, FieldType::Boolean},
    {K::Journal, "DocPosted"_L1, FieldType::Boolean},
    {K::Journal, "DocPrinted"_L1, FieldType::Boolean},
    {K::Journal, "DocRouted"_L1, FieldType::Boolean},
    {K::Journal, "DocSaved"_L1, FieldType::Boolean},
    {K::Journal, "Duration"_L1, FieldType::Number},
    {K::Journal, "Start"_L1, FieldType::DateTime},
    {K::Journal, "NoAging"_L1, FieldType::Boolean},
    {K::Journal, "End"_L1, FieldType::DateTime},
    {K::Journal, "UnRead"_L1, FieldType::Boolean},
    {K::Note, "Height"_L1, FieldType::Number},
    {K::Note, "Left"_L1, FieldType::Number},
    {K::Note, "Top"_L1, FieldType::Number},
    {K::Note, "Width"_L1, FieldType::Number},
    {K::Task, "ActualWork"_L1, FieldType::Number},
    {K::Task, "Complete"_L1, FieldType::Boolean},
    {K::Task, "DateCompleted"_L1, FieldType::DateTime},
    {K::Task, "DueDate"_L1, FieldType::DateTime},
    {K::Task, "InternetCodepage"_L1, FieldType::Number},
    {K::Task, "NoAging"_L1, FieldType::Boolean},
    {K::Task, "Ordinal"_L1, FieldType::Number},
    {K::Task, "PercentComplete"_L1, FieldType::Number},
    {K::Task, "ReminderOverrideDefault"_L1, FieldType::Boolean},
    {K::Task, "ReminderPlaySound"_L1, FieldType::Boolean},
    {K::Task, "ReminderSet"_L1, FieldType::Boolean},
    {K::Task, "ReminderTime"_L1, FieldType::DateTime},
    {K::Task, "StartDate"_L1, FieldType::DateTime},
    {K::Task, "TeamTask"_L1, FieldType::Boolean},
    {K::Task, "TotalWork"_L1, FieldType::Number},
};

// The rows of one kind, which the table keeps together.
constexpr std::span<const TypedProperty> typedRows(PimItemKind kind)
{
    // Skips to the first row of the kind, then takes the run that follows it; a kind with no rows,
    // such as Mail, gets an empty span at the table's end.
    const TypedProperty *first = std::begin(kTyped);
    while (first != std::end(kTyped) && first->kind != kind)
        ++first;
    const TypedProperty *last = first;
    while (last != std::end(kTyped) && last->kind == kind)
        ++last;
    return {first, last};
}

// By the kind's number: a record of a hundred properties looks each one up.
constexpr auto kTypedByKind = [] {
    // Indexed by size_t(kind), which is the enum's number 0 to 5; Mail's entry stays empty, so
    // every mail property is text.
    std::array<std::span<const TypedProperty>, 6> byKind{};
    for (PimItemKind kind : {K::Mail, K::Appointment, K::Contact, K::Task, K::Journal, K::Note})
        byKind[size_t(kind)] = typedRows(kind);
    return byKind;
}();
// If a kind's rows were split, typedRows would take only the first run, the sum would fall short
// of the table's size, and the build would fail.
static_assert(
    [] {
        size_t rows = 0;
        for (const std::span<const TypedProperty> &kind : kTypedByKind)
            rows += kind.size();
        return rows == std::size(kTyped);
    }(),
    "the table keeps each kind's rows together");

// Only these two kinds get the start, end and duration linkage in set().
bool timed(PimItemKind kind)
{
    return kind == K::Appointment || kind == K::Journal;
}

constexpr double kMinutesPerDay = 24 * 60;

// The end of what starts at start and lasts minutes: a day alone that lasts
// whole days ends on a day alone, counted in days, whatever the clock does
// in between.
QVariant endAfter(const QVariant &start, double minutes)
{
    // Example: a QDate start with 2880 minutes is exactly two days, so the end is the date two
    // days on. 90 minutes, a moment start, or minutes that are negative or above kMaxMinutes take
    // the moment path instead, where ToSeconds clamps the length.
    if (start.typeId() == QMetaType::QDate && minutes >= 0 && minutes <= PimMinutes::kMaxMinutes &&
        std::fmod(minutes, kMinutesPerDay) == 0)
        return QVariant(start.toDate().addDays(qint64(minutes / kMinutesPerDay)));
    return QVariant(PimItem::momentOf(start).addSecs(PimMinutes::ToSeconds(minutes)));
}

} // namespace

PimItem::Type PimItem::typeOf(PimItemKind kind, const QString &property)
{
    for (const TypedProperty &p : kTypedByKind[size_t(kind)]) {
        if (property.size() == p.name.size() && property == p.name)
            return p.type;
    }
    return FieldType::Text;
}

std::optional<QVariant> PimItem::convert(PimItemKind kind, const QString &property,
                                         const QVariant &value)
{
    const int id = value.typeId();
    const bool isText = id == QMetaType::QString;
    switch (typeOf(kind, property)) {
    case FieldType::Text:
        // Any value that is not a string is stored as its text.
        return isText ? value : QVariant(textOf(value));
    case FieldType::Number:
        // Numbers and Booleans become doubles, so true is stored as 1; text must read as a number,
        // and anything else, a date included, is refused.
        if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong ||
            id == QMetaType::Bool)
            return QVariant(value.toDouble());
        if (isText) {
            if (const std::optional<double> n = RegionalText::toNumber(value.toString()))
                return QVariant(*n);
        }
        return std::nullopt;
    case FieldType::Boolean:
        if (id == QMetaType::Bool)
            return value;
        // Any non-zero number counts as true, so 0.5 is true.
        if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong)
            return QVariant(value.toDouble() != 0);
        if (isText) {
            if (const std::optional<bool> b = RegionalText::toBoolean(value.toString()))
                return QVariant(*b);
        }
        return std::nullopt;
    case FieldType::DateTime:
        if (id == QMetaType::QDateTime) {
            // A time the clock skips stands for the one past the skip.
            const QDateTime when = LocalTime::kept(value.toDateTime());
            // A moment that is still invalid after LocalTime::kept is refused rather than stored.
            if (when.isValid())
                return QVariant(when);
            return std::nullopt;
        }
        // A day stays a day: a day with no midnight, or none of its own
        // at all, has no moment that could stand for it.
        if (id == QMetaType::QDate && value.toDate().isValid())
            return value;
        if (isText)
            return RegionalText::toDateValue(value.toString());
        return std::nullopt;
    }
    return std::nullopt;
}

QString PimItem::textOf(const QVariant &value)
{
    return RegionalText::fromValue(value);
}

QDateTime PimItem::momentOf(const QVariant &value)
{
    // A day becomes LocalTime::at of its date with a null time. Any value that is neither a day
    // nor a moment gives an invalid QDateTime, which set() treats as no start.
    if (value.typeId() == QMetaType::QDate)
        return LocalTime::at({value.toDate(), QTime()});
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime();
}

QDate PimItem::dayOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return momentOf(value).date();
}

bool PimItem::isDay(const QVariant &value)
{
    return value.typeId() == QMetaType::QDate ||
           (value.typeId() == QMetaType::QDateTime && LocalTime::isStartOfDay(value.toDateTime()));
}

QStringList PimItem::categories(const QString &text)
{
    // Split by hand: a pattern would be compiled again for every card.
    QStringList out;
    const QStringView all(text);
    qsizetype from = 0;
    // `at` runs one past the end so the last part is flushed. For example, "Work; Home,,x" gives
    // Work, Home and x; the empty part between the commas is dropped.
    for (qsizetype at = 0; at <= all.size(); ++at) {
        if (at < all.size() && all[at] != QLatin1Char(',') && all[at] != QLatin1Char(';'))
            continue;
        const QStringView part = all.sliced(from, at - from).trimmed();
        if (!part.isEmpty())
            out.append(part.toString());
        from = at + 1;
    }
    return out;
}

bool PimItem::set(const QString &property, const QVariant &value)
{
    const std::optional<QVariant> converted = convert(kind, property, value);
    if (!converted)
        return false;
    const QString start = QStringLiteral("Start");
    const QString end = QStringLiteral("End");
    const QString duration = QStringLiteral("Duration");
    // An item never ends before it starts: such an end or length is refused
    // like a value that does not convert.
    if (timed(kind)) {
        // Read before the new value is stored, so an End is checked against the Start already
        // held; with no valid Start, any End is taken.
        const QDateTime startTime = momentOf(properties.value(start));
        if (property == end && startTime.isValid() && momentOf(*converted) < startTime)
            return false;
        // The check is on the converted double, so a text such as "-5" is refused too.
        if (property == duration && converted->toDouble() < 0)
            return false;
    }
    // Records give their properties in about the order the map keeps them:
    // the end is the place to try first.
    properties.insert(properties.cend(), property, *converted);
    if (!timed(kind))
        return true;
    const QVariant startValue = properties.value(start);
    const QDateTime startTime = momentOf(startValue);
    // Start moves End by the stored Duration, or by 0 when there is none, so an End given before
    // any Start is overwritten once Start arrives.
    if (property == start) {
        properties.insert(end, endAfter(startValue, properties.value(duration, 0.0).toDouble()));
    } else if (property == end && startTime.isValid()) {
        // End gives Duration in minutes: a 09:00 start and a 10:30 end store 5400 / 60 = 90.
        properties.insert(duration, double(startTime.secsTo(momentOf(*converted))) / 60.0);
    } else if (property == duration && startTime.isValid()) {
        properties.insert(end, endAfter(startValue, converted->toDouble()));
    }
    return true;
}
