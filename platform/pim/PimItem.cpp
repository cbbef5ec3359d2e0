#include "platform/pim/PimItem.h"

#include "platform/RegionalText.h"

#include <QDateTime>

#include <cmath>

namespace {

using Type = PimItem::Type;
using K = PimItemKind;

struct TypedProperty
{
    PimItemKind kind;
    const char *name;
    Type type;
};

// Every property that is not text; the rest are.
constexpr TypedProperty kTyped[] = {
    {K::Contact, "Anniversary", Type::DateTime},
    {K::Contact, "Birthday", Type::DateTime},
    {K::Contact, "Gender", Type::Number},
    {K::Contact, "Importance", Type::Number},
    {K::Contact, "Journal", Type::Boolean},
    {K::Contact, "NoAging", Type::Boolean},
    {K::Contact, "SelectedMailingAddress", Type::Number},
    {K::Contact, "Sensitivity", Type::Number},
    {K::Contact, "UnRead", Type::Boolean},
    {K::Appointment, "AllDayEvent", Type::Boolean},
    {K::Appointment, "ConferenceServerAllowExternal", Type::Boolean},
    {K::Appointment, "Duration", Type::Number},
    {K::Appointment, "Start", Type::DateTime},
    {K::Appointment, "InternetCodepage", Type::Number},
    {K::Appointment, "IsOnlineMeeting", Type::Boolean},
    {K::Appointment, "NetMeetingAutoStart", Type::Boolean},
    {K::Appointment, "NoAging", Type::Boolean},
    {K::Appointment, "ReminderMinutesBeforeStart", Type::Number},
    {K::Appointment, "ReminderOverrideDefault", Type::Boolean},
    {K::Appointment, "ReminderPlaySound", Type::Boolean},
    {K::Appointment, "ReminderSet", Type::Boolean},
    {K::Appointment, "ReplyTime", Type::DateTime},
    {K::Appointment, "ResponseRequested", Type::Boolean},
    {K::Appointment, "End", Type::DateTime},
    {K::Appointment, "UnRead", Type::Boolean},
    {K::Journal, "DocPosted", Type::Boolean},
    {K::Journal, "DocPrinted", Type::Boolean},
    {K::Journal, "DocRouted", Type::Boolean},
    {K::Journal, "DocSaved", Type::Boolean},
    {K::Journal, "Duration", Type::Number},
    {K::Journal, "Start", Type::DateTime},
    {K::Journal, "NoAging", Type::Boolean},
    {K::Journal, "End", Type::DateTime},
    {K::Journal, "UnRead", Type::Boolean},
    {K::Note, "Height", Type::Number},
    {K::Note, "Left", Type::Number},
    {K::Note, "Top", Type::Number},
    {K::Note, "Width", Type::Number},
    {K::Task, "ActualWork", Type::Number},
    {K::Task, "Complete", Type::Boolean},
    {K::Task, "DateCompleted", Type::DateTime},
    {K::Task, "DueDate", Type::DateTime},
    {K::Task, "InternetCodepage", Type::Number},
    {K::Task, "NoAging", Type::Boolean},
    {K::Task, "Ordinal", Type::Number},
    {K::Task, "PercentComplete", Type::Number},
    {K::Task, "ReminderOverrideDefault", Type::Boolean},
    {K::Task, "ReminderPlaySound", Type::Boolean},
    {K::Task, "ReminderSet", Type::Boolean},
    {K::Task, "ReminderTime", Type::DateTime},
    {K::Task, "StartDate", Type::DateTime},
    {K::Task, "TeamTask", Type::Boolean},
    {K::Task, "TotalWork", Type::Number},
};

bool timed(PimItemKind kind)
{
    return kind == K::Appointment || kind == K::Journal;
}

} // namespace

PimItem::Type PimItem::typeOf(PimItemKind kind, const QString &property)
{
    for (const TypedProperty &p : kTyped) {
        if (p.kind == kind && property == QLatin1String(p.name))
            return p.type;
    }
    return Type::Text;
}

std::optional<QVariant> PimItem::convert(PimItemKind kind, const QString &property,
                                         const QVariant &value)
{
    const int id = value.typeId();
    const bool isText = id == QMetaType::QString;
    switch (typeOf(kind, property)) {
    case Type::Text:
        return QVariant(isText ? value.toString() : textOf(value));
    case Type::Number:
        if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong ||
            id == QMetaType::Bool)
            return QVariant(value.toDouble());
        if (isText) {
            if (const std::optional<double> n = RegionalText::toNumber(value.toString()))
                return QVariant(*n);
        }
        return std::nullopt;
    case Type::Boolean:
        if (id == QMetaType::Bool)
            return value;
        if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong)
            return QVariant(value.toDouble() != 0);
        if (isText) {
            if (const std::optional<bool> b = RegionalText::toBoolean(value.toString()))
                return QVariant(*b);
        }
        return std::nullopt;
    case Type::DateTime:
        if (id == QMetaType::QDateTime && value.toDateTime().isValid())
            return value;
        if (id == QMetaType::QDate && value.toDate().isValid())
            return QVariant(value.toDate().startOfDay());
        if (isText) {
            if (const std::optional<QDateTime> d = RegionalText::toDateTime(value.toString()))
                return QVariant(*d);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QString PimItem::textOf(const QVariant &value)
{
    return RegionalText::fromValue(value);
}

bool PimItem::set(const QString &property, const QVariant &value)
{
    const std::optional<QVariant> converted = convert(kind, property, value);
    if (!converted)
        return false;
    properties.insert(property, *converted);
    if (!timed(kind))
        return true;
    const QString start = QStringLiteral("Start");
    const QString end = QStringLiteral("End");
    const QString duration = QStringLiteral("Duration");
    const QDateTime startTime = properties.value(start).toDateTime();
    if (property == start) {
        const double minutes = properties.value(duration, 0.0).toDouble();
        properties.insert(end, startTime.addSecs(qint64(std::llround(minutes * 60))));
    } else if (property == end && startTime.isValid()) {
        properties.insert(duration, double(startTime.secsTo(converted->toDateTime())) / 60.0);
    } else if (property == duration && startTime.isValid()) {
        properties.insert(end, startTime.addSecs(qint64(std::llround(converted->toDouble() * 60))));
    }
    return true;
}
