/*
 * Turns one calendar item's property map into iCalendar text with libical, and reads such text
 * back into a map of texts. On writing, the kMappings table puts each known property into its
 * standard property, helpers add all-day dates, attendees, progress and a reminder, and every key
 * not recorded as written is stored in an escaped X- extension property. On reading, the same
 * table maps standard properties back to names, and extension properties give back the remaining
 * keys under their own names. Appointments become VEVENT, tasks VTODO, and journals and notes
 * VJOURNAL, with notes told apart by the kind marker property.
 */
#include "platform/pim/CalendarFileModule.h"

#include "platform/LocalTime.h"
#include "platform/pim/PimItem.h"
#include "platform/pim/PimMinutes.h"

#include <libical/ical.h>

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Largest input that read accepts, 16 MiB; larger or empty input is refused before any parsing.
constexpr qsizetype kMaxFile = 16 * 1024 * 1024;
// Prefix of the extension properties that carry properties by name: a key Foo is written as the
// prefix followed by Foo, and read strips the prefix to get Foo back.
const QByteArray kExtension = "X-VELMORA-";
// Written only on notes, with the value NOTE, so a VJOURNAL can be read back as a note; read skips
// it when it restores extension properties.
const QByteArray kKindProperty = "X-VELMORA-KIND";
// Attendees known by name alone get an address no program mails to.
const QUuid kAttendeeNames = QUuid::fromString(u"6f9b3c1e-2d4a-4b8e-9c61-0d5e7a1f3b20");

// Deleter for ComponentPtr; freeing the top calendar also frees every component added to it, so
// only the outermost pointer needs an owner.
struct Free
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, Free>;

// Standard properties that hold one property exactly, per kind.
struct Mapping
{
    PimItemKind kind;
    const char *property;
    icalproperty_kind ical;
};
// Each kind lists a standard property at most once. Note has no subject or date entries, so a
// note's subject and dates travel only as extension properties.
constexpr Mapping kMappings[] = {
    {PimItemKind::Appointment, "Subject", ICAL_SUMMARY_PROPERTY},
    {PimItemKind::Appointment, "Body", ICAL_DESCRIPTION_PROPERTY},
    {PimItemKind::Appointment, "Location", ICAL_LOCATION_PROPERTY},
    {PimItemKind::Appointment, "Categories", ICAL_CATEGORIES_PROPERTY},
    {PimItemKind::Appointment, "Start", ICAL_DTSTART_PROPERTY},
    {PimItemKind::Appointment, "End", ICAL_DTEND_PROPERTY},
    {PimItemKind::Task, "Subject", ICAL_SUMMARY_PROPERTY},
    {PimItemKind::Task, "Body", ICAL_DESCRIPTION_PROPERTY},
    {PimItemKind::Task, "Categories", ICAL_CATEGORIES_PROPERTY},
    {PimItemKind::Task, "StartDate", ICAL_DTSTART_PROPERTY},
    {PimItemKind::Task, "DueDate", ICAL_DUE_PROPERTY},
    {PimItemKind::Journal, "Subject", ICAL_SUMMARY_PROPERTY},
    {PimItemKind::Journal, "Body", ICAL_DESCRIPTION_PROPERTY},
    {PimItemKind::Journal, "Categories", ICAL_CATEGORIES_PROPERTY},
    {PimItemKind::Journal, "Start", ICAL_DTSTART_PROPERTY},
    {PimItemKind::Note, "Body", ICAL_DESCRIPTION_PROPERTY},
    {PimItemKind::Note, "Categories", ICAL_CATEGORIES_PROPERTY},
};

// Every kind other than Appointment and Task maps to VJOURNAL, Note included; the marker property
// tells a note apart when the file is read.
icalcomponent_kind componentOf(PimItemKind kind)
{
    switch (kind) {
    case PimItemKind::Appointment:
        return ICAL_VEVENT_COMPONENT;
    case PimItemKind::Task:
        return ICAL_VTODO_COMPONENT;
    default:
        return ICAL_VJOURNAL_COMPONENT;
    }
}

// These properties take the date path in both write and read instead of the text path.
bool isTimeProperty(icalproperty_kind kind)
{
    return kind == ICAL_DTSTART_PROPERTY || kind == ICAL_DTEND_PROPERTY ||
           kind == ICAL_DUE_PROPERTY;
}

// Fields are copied one by one and the zone stays unset, so the result is a floating time without
// a UTC suffix, and milliseconds are dropped. Callers that want UTC convert first and set the zone
// themselves, as addProgress and addAlarm do.
icaltimetype floating(const QDateTime &when)
{
    icaltimetype t = icaltime_null_time();
    t.year = when.date().year();
    t.month = when.date().month();
    t.day = when.date().day();
    t.hour = when.time().hour();
    t.minute = when.time().minute();
    t.second = when.time().second();
    return t;
}

// Starting from the null date sets is_date, so the value is written as a DATE with no time part.
icaltimetype dateOf(const QDate &day)
{
    icaltimetype t = icaltime_null_date();
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    return t;
}

// A DATE value is a day alone; a floating date and time is read on the
// local clock.
QVariant fromIcal(const icaltimetype &t)
{
    // is_date selects a null QTime, so a DATE value comes back with no time of day.
    const QDate day(t.year, t.month, t.day);
    return LocalTime::valueOf({day, t.is_date ? QTime() : QTime(t.hour, t.minute, t.second)});
}

icalproperty *textProperty(icalproperty_kind kind, const QByteArray &value)
{
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(value.constData()));
    return p;
}

// Line breaks never stand raw in a line of the file, whatever the library
// does with the values of properties it does not know.
QString escapedExtension(const QString &value)
{
    // The backslash is doubled so that the two-character sequences standing for line breaks cannot
    // be confused with a real backslash followed by n. For example, a, newline, b becomes a\nb,
    // and a\b becomes a\\b.
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        if (c == QLatin1Char('\\'))
            out.append(QLatin1String("\\\\"));
        else if (c == QLatin1Char('\n'))
            out.append(QLatin1String("\\n"));
        else if (c == QLatin1Char('\r'))
            out.append(QLatin1String("\\r"));
        else
            out.append(c);
    }
    return out;
}

QString unescapedExtension(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value[++i];
        if (next == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('r'))
            out.append(QLatin1Char('\r'));
        else
            out.append(next);
    }
    return out;
}

icalproperty *extension(const QByteArray &name, const QString &value)
{
    // The value is escaped before it is set; the X- name is set afterwards because the constructor
    // takes only the value.
    icalproperty *p = icalproperty_new_x(escapedExtension(value).toUtf8().constData());
    icalproperty_set_x_name(p, name.constData());
    return p;
}

// Attendees for other calendar programs: one per name of the "; " list. A
// name without an address gets a fixed urn:uuid of its own, which calendar
// programs accept and never mail.
void addAttendees(icalcomponent *c, const QString &names, icalparameter_role role)
{
    // Splits on ';' alone and trims each piece, so "Ann; Bob" and "Ann;Bob" give the same two
    // attendees; blank pieces are skipped.
    for (QString name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        // Counts as an address only when it has an @ and no space, so a name with spaces is kept
        // as a name even if it contains an @.
        const bool address = name.contains(QLatin1Char('@')) && !name.contains(QLatin1Char(' '));
        // A version 5 UUID comes from the fixed namespace and the name, so the same name gets the
        // same urn:uuid each time the item is written.
        const QByteArray target = address ? "mailto:" + name.toUtf8()
                                          : "urn:uuid:" + QUuid::createUuidV5(kAttendeeNames, name)
                                                              .toString(QUuid::WithoutBraces)
                                                              .toLatin1();
        icalproperty *p = icalproperty_new_attendee(target.constData());
        // CN carries the name as given, so readers can show a name even for urn:uuid attendees.
        icalproperty_add_parameter(p, icalparameter_new_cn(name.toUtf8().constData()));
        icalproperty_add_parameter(p, icalparameter_new_role(role));
        icalcomponent_add_property(c, p);
    }
}

// An all-day appointment spans whole days: DATE values, the end the day after
// its last one, as every calendar program reads them.
void addAllDay(icalcomponent *c, const QVariant &start, const QVariant &end)
{
    const QDate first = PimItem::dayOf(start);
    const QDate last = PimItem::dayOf(end);
    // Start on day D with End at 17:00 on D gives DTEND D+1. An End that is a bare day D+2 is
    // written unchanged. A missing End, or one on or before D, gives D+1, so the span is never
    // empty.
    QDate after = last.isValid() ? last : first;
    if (last.isValid() && !PimItem::isDay(end))
        after = after.addDays(1);
    if (after <= first)
        after = first.addDays(1);
    // Both properties are built the same way from kind and day pairs, as DATE values.
    for (const auto &[kind, day] :
         {std::pair{ICAL_DTSTART_PROPERTY, first}, std::pair{ICAL_DTEND_PROPERTY, after}}) {
        icalproperty *p = icalproperty_new(kind);
        icalproperty_set_value(p, icalvalue_new_date(dateOf(day)));
        icalcomponent_add_property(c, p);
    }
}

// A task's progress where other programs look for it. The date completed
// only means something once the task is complete: an empty element gives
// every task one.
void addProgress(icalcomponent *c, const QVariantMap &properties)
{
    // A complete task reports 100 percent whatever PercentComplete holds.
    const bool complete = properties.value(QStringLiteral("Complete")).toBool();
    const QVariant percent = properties.value(QStringLiteral("PercentComplete"));
    if (complete || percent.isValid()) {
        const double value = complete ? 100.0 : percent.toDouble();
        // Rounded and clamped to 0..100, with NaN or infinity giving 0. For example, 42.6 gives 43
        // and 150 gives 100.
        icalcomponent_add_property(
            c, icalproperty_new_percentcomplete(
                   std::isfinite(value) ? int(std::clamp(std::round(value), 0.0, 100.0)) : 0));
    }
    if (!complete)
        return;
    icalcomponent_add_property(c, icalproperty_new_status(ICAL_STATUS_COMPLETED));
    const QDateTime when = PimItem::momentOf(properties.value(QStringLiteral("DateCompleted")));
    if (when.isValid()) {
        // The moment is converted to UTC and then marked as UTC, so it is written with a Z suffix.
        icaltimetype t = floating(when.toUTC());
        t.zone = icaltimezone_get_utc_timezone();
        icalcomponent_add_property(c, icalproperty_new_completed(t));
    }
}

// A reminder that only shows itself: file and program values stay text.
void addAlarm(icalcomponent *c, PimItemKind kind, const QVariantMap &properties)
{
    if (!properties.value(QStringLiteral("ReminderSet")).toBool())
        return;
    // Starts as a zero duration; after this, the branch below fills in either the duration or the
    // time.
    icaltriggertype trigger = icaltriggertype_from_int(0);
    if (kind == PimItemKind::Appointment) {
        // Appointment reminders are relative to the start. A lead of 900 seconds becomes a
        // duration of -900, before DTSTART.
        const qint64 seconds = PimMinutes::ToSeconds(
            properties.value(QStringLiteral("ReminderMinutesBeforeStart")).toDouble());
        // The trigger holds seconds in an int: a lead beyond that is as far as it goes.
        const qint64 lead = std::clamp<qint64>(-seconds, -INT_MAX, INT_MAX);
        trigger.duration = icaldurationtype_from_int(int(lead));
    } else {
        // Tasks get an absolute trigger at ReminderTime in UTC; without a valid time, no alarm is
        // written at all.
        const QDateTime when = PimItem::momentOf(properties.value(QStringLiteral("ReminderTime")));
        if (!when.isValid())
            return;
        trigger.time = floating(when.toUTC());
        trigger.time.zone = icaltimezone_get_utc_timezone();
    }
    icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    // A DISPLAY alarm needs a description, so the word Reminder stands in when the item has no
    // subject.
    const QString subject = properties.value(QStringLiteral("Subject")).toString();
    icalcomponent_add_property(
        alarm, textProperty(ICAL_DESCRIPTION_PROPERTY,
                            (subject.isEmpty() ? QStringLiteral("Reminder") : subject).toUtf8()));
    // From here the alarm is owned by the item's component and is freed with it.
    icalcomponent_add_component(c, alarm);
}

// Undoes componentOf for the three component kinds; any other component gives no kind, which makes
// read fail.
std::optional<PimItemKind> kindOf(icalcomponent *c)
{
    switch (icalcomponent_isa(c)) {
    case ICAL_VEVENT_COMPONENT:
        return PimItemKind::Appointment;
    case ICAL_VTODO_COMPONENT:
        return PimItemKind::Task;
    case ICAL_VJOURNAL_COMPONENT:
        // A VJOURNAL is a note only when it carries the kind marker with exactly the value NOTE;
        // any other VJOURNAL is a journal.
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
            if (kKindProperty == icalproperty_get_x_name(p) &&
                QByteArray(icalproperty_get_x(p)) == "NOTE")
                return PimItemKind::Note;
        }
        return PimItemKind::Journal;
    default:
        return std::nullopt;
    }
}

} // namespace

using CalendarFile::Item;

// Fills the component in a fixed order: UID and stamp, note marker, all-day dates, mapped
// properties, attendees, progress, alarm, and last the extension properties for every key not in
// done. The caller's uid becomes the UID, and out receives the whole serialized text.
void velmora_calendar_write(PimItemKind kind, const QVariantMap &properties, const QString &uid,
                            QByteArray &out)
{
    // Owning only the outer calendar is enough, because the item component is added to it before
    // serializing and is freed with it.
    ComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(),
                               icalproperty_new_prodid("-//Velmora//Received items//EN"));
    icalcomponent *c = icalcomponent_new(componentOf(kind));
    icalcomponent_add_property(c, icalproperty_new_uid(uid.toUtf8().constData()));
    // DTSTAMP is the time of writing in UTC, so two writes of the same item differ in this
    // property.
    icalcomponent_add_property(c, icalproperty_new_dtstamp(icaltime_current_time_with_zone(
                                      icaltimezone_get_utc_timezone())));
    if (kind == PimItemKind::Note)
        icalcomponent_add_property(c, extension(kKindProperty, QStringLiteral("NOTE")));
    // All-day handling needs a valid Start day; without one the appointment is written like any
    // other.
    const bool allDay = kind == PimItemKind::Appointment &&
                        properties.value(QStringLiteral("AllDayEvent")).toBool() &&
                        PimItem::dayOf(properties.value(QStringLiteral("Start"))).isValid();
    if (allDay)
        addAllDay(c, properties.value(QStringLiteral("Start")),
                  properties.value(QStringLiteral("End")));
    // An empty value is left out: readers take an empty property for an
    // error, and an empty value reads back the same as none.
    QSet<QString> done;
    // Names added to done are fully held by their standard property and get no extension copy.
    // Every other key, including keys with no mapping at all, is copied as an extension below.
    for (const Mapping &m : kMappings) {
        const QString name = QLatin1String(m.property);
        if (m.kind != kind || !properties.contains(name))
            continue;
        const QVariant value = properties.value(name);
        // An appointment Start with a valid moment is written as a floating date-time and marked
        // done. A task DueDate with a time of day is written as a DATE but not marked done, so its
        // full value also goes out as an extension, which read inserts later and so over the date.
        if (isTimeProperty(m.ical)) {
            const QDateTime when = PimItem::momentOf(value);
            const QDate day = PimItem::dayOf(value);
            // A value with no day is neither written here nor marked done.
            if (!day.isValid())
                continue; // kept whole as our own below
            // A task's day stands as a date; a time of day it has is kept
            // for our reader as our own below. A day the clock never shows
            // has no moment: it is kept as a day.
            if ((kind != PimItemKind::Task && when.isValid()) || PimItem::isDay(value))
                done.insert(name);
            if (allDay)
                continue; // written as days above
            // A non-task without a valid moment gets no standard property here.
            if (kind != PimItemKind::Task && !when.isValid())
                continue;
            icalproperty *p = icalproperty_new(m.ical);
            // A task is due on a day and starts on one, as other programs
            // show it; a date-time would make it due at midnight.
            icalproperty_set_value(p, kind == PimItemKind::Task
                                          ? icalvalue_new_date(dateOf(day))
                                          : icalvalue_new_datetime(floating(when)));
            icalcomponent_add_property(c, p);
            continue;
        }
        done.insert(name);
        // Categories are normalized through PimItem::categories and joined with commas, the
        // separator the CATEGORIES property uses for its list.
        const QString text =
            m.ical == ICAL_CATEGORIES_PROPERTY
                ? PimItem::categories(PimItem::textOf(value)).join(QLatin1Char(','))
                : PimItem::textOf(value);
        if (!text.isEmpty())
            icalcomponent_add_property(c, textProperty(m.ical, text.toUtf8()));
    }
    // The raw attendee lists, like the progress and reminder fields, are not in done, so they also
    // travel as extensions, and read restores them from those.
    if (kind == PimItemKind::Appointment) {
        addAttendees(c, properties.value(QStringLiteral("RequiredAttendees")).toString(),
                     ICAL_ROLE_REQPARTICIPANT);
        addAttendees(c, properties.value(QStringLiteral("OptionalAttendees")).toString(),
                     ICAL_ROLE_OPTPARTICIPANT);
    }
    if (kind == PimItemKind::Task)
        addProgress(c, properties);
    if (kind == PimItemKind::Appointment || kind == PimItemKind::Task)
        addAlarm(c, kind, properties);
    // Every remaining key, AllDayEvent among them, is stored under the prefix so that read returns
    // the same key.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (done.contains(it.key()))
            continue;
        const QString text = PimItem::textOf(*it);
        if (!text.isEmpty())
            icalcomponent_add_property(c, extension(kExtension + it.key().toLatin1(), text));
    }
    icalcomponent_add_component(calendar.get(), c);
    // The _r variant returns a buffer the caller owns; it is released as soon as its bytes are
    // copied into out.
    char *text = icalcomponent_as_ical_string_r(calendar.get());
    out = QByteArray(text);
    icalmemory_free_buffer(text);
}

bool velmora_calendar_read(const QByteArray &bytes, Item &item)
{
    if (bytes.isEmpty() || bytes.size() > kMaxFile)
        return false;
    // QByteArray keeps a terminating zero after its data, which the string parser relies on.
    ComponentPtr calendar(icalparser_parse_string(bytes.constData()));
    if (!calendar)
        return false;
    icalcomponent *c = calendar.get();
    // A bare component is accepted as well as one wrapped in VCALENDAR. From a wrapper only the
    // first real component is taken, and any further items are ignored.
    if (icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT)
        c = icalcomponent_get_first_real_component(c);
    const std::optional<PimItemKind> kind = c ? kindOf(c) : std::nullopt;
    if (!kind)
        return false;
    // item is overwritten only once a kind is known, so a false return leaves it as it was.
    item = Item{*kind, {}};
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind ical = icalproperty_isa(p);
        if (ical == ICAL_X_PROPERTY) {
            const QByteArray name = icalproperty_get_x_name(p);
            // Foreign X- properties and the kind marker are ignored. Each value is unescaped back
            // to its line breaks and backslashes, and a later property of the same name replaces
            // an earlier value.
            if (name.startsWith(kExtension) && name != kKindProperty)
                item.properties.insert(
                    QString::fromUtf8(name.mid(kExtension.size())),
                    unescapedExtension(QString::fromUtf8(icalproperty_get_x(p))));
            continue;
        }
        // Only this kind's entries can match, and each standard property appears once per kind, so
        // each property causes at most one insert.
        for (const Mapping &m : kMappings) {
            if (m.kind != *kind || m.ical != ical)
                continue;
            const QString name = QLatin1String(m.property);
            // Date and date-time values both go through fromIcal and textOf, so the map holds text
            // like every other value.
            if (isTimeProperty(ical)) {
                const icalvalue *v = icalproperty_get_value(p);
                // An all-day item's days stand as DATE values: their midnights.
                const icaltimetype t = icalvalue_isa(v) == ICAL_DATE_VALUE
                                           ? icalvalue_get_date(v)
                                           : icalvalue_get_datetime(v);
                item.properties.insert(name, PimItem::textOf(fromIcal(t)));
            } else {
                const icalvalue *v = icalproperty_get_value(p);
                const QString text = QString::fromUtf8(icalvalue_get_text(v));
                // A repeated non-category text property keeps the last value seen.
                if (ical != ICAL_CATEGORIES_PROPERTY) {
                    item.properties.insert(name, text);
                    continue;
                }
                // The list comes back as several properties, one per value;
                // it is kept as Outlook shows it.
                const QStringList list =
                    PimItem::categories(item.properties.value(name).toString()) +
                    PimItem::categories(text);
                item.properties.insert(name, list.join(QStringLiteral(", ")));
            }
        }
    }
    return true;
}
