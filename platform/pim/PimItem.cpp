#include "platform/pim/PimItem.h"

#include "platform/RegionalText.h"
#include "platform/pim/PimMinutes.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

using FieldType = PimItem::Type;
using K = PimItemKind;

struct TypedProperty
{
    PimItemKind kind;
    const char *name;
    FieldType type;
};

// Every property that is not text; the rest are.
constexpr TypedProperty kTyped[] = {
    {K::Contact, "Anniversary", FieldType::DateTime},
    {K::Contact, "Birthday", FieldType::DateTime},
    {K::Contact, "Gender", FieldType::Number},
    {K::Contact, "Importance", FieldType::Number},
    {K::Contact, "Journal", FieldType::Boolean},
    {K::Contact, "NoAging", FieldType::Boolean},
    {K::Contact, "SelectedMailingAddress", FieldType::Number},
    {K::Contact, "Sensitivity", FieldType::Number},
    {K::Contact, "UnRead", FieldType::Boolean},
    {K::Appointment, "AllDayEvent", FieldType::Boolean},
    {K::Appointment, "ConferenceServerAllowExternal", FieldType::Boolean},
    {K::Appointment, "Duration", FieldType::Number},
    {K::Appointment, "Start", FieldType::DateTime},
    {K::Appointment, "InternetCodepage", FieldType::Number},
    {K::Appointment, "IsOnlineMeeting", FieldType::Boolean},
    {K::Appointment, "NetMeetingAutoStart", FieldType::Boolean},
    {K::Appointment, "NoAging", FieldType::Boolean},
    {K::Appointment, "ReminderMinutesBeforeStart", FieldType::Number},
    {K::Appointment, "ReminderOverrideDefault", FieldType::Boolean},
    {K::Appointment, "ReminderPlaySound", FieldType::Boolean},
    {K::Appointment, "ReminderSet", FieldType::Boolean},
    {K::Appointment, "ReplyTime", FieldType::DateTime},
    {K::Appointment, "ResponseRequested", FieldType::Boolean},
    {K::Appointment, "End", FieldType::DateTime},
    {K::Appointment, "UnRead", FieldType::Boolean},
    {K::Journal, "DocPosted", FieldType::Boolean},
    {K::Journal, "DocPrinted", FieldType::Boolean},
    {K::Journal, "DocRouted", FieldType::Boolean},
    {K::Journal, "DocSaved", FieldType::Boolean},
    {K::Journal, "Duration", FieldType::Number},
    {K::Journal, "Start", FieldType::DateTime},
    {K::Journal, "NoAging", FieldType::Boolean},
    {K::Journal, "End", FieldType::DateTime},
    {K::Journal, "UnRead", FieldType::Boolean},
    {K::Note, "Height", FieldType::Number},
    {K::Note, "Left", FieldType::Number},
    {K::Note, "Top", FieldType::Number},
    {K::Note, "Width", FieldType::Number},
    {K::Task, "ActualWork", FieldType::Number},
    {K::Task, "Complete", FieldType::Boolean},
    {K::Task, "DateCompleted", FieldType::DateTime},
    {K::Task, "DueDate", FieldType::DateTime},
    {K::Task, "InternetCodepage", FieldType::Number},
    {K::Task, "NoAging", FieldType::Boolean},
    {K::Task, "Ordinal", FieldType::Number},
    {K::Task, "PercentComplete", FieldType::Number},
    {K::Task, "ReminderOverrideDefault", FieldType::Boolean},
    {K::Task, "ReminderPlaySound", FieldType::Boolean},
    {K::Task, "ReminderSet", FieldType::Boolean},
    {K::Task, "ReminderTime", FieldType::DateTime},
    {K::Task, "StartDate", FieldType::DateTime},
    {K::Task, "TeamTask", FieldType::Boolean},
    {K::Task, "TotalWork", FieldType::Number},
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
    return FieldType::Text;
}

std::optional<QVariant> PimItem::convert(PimItemKind kind, const QString &property,
                                         const QVariant &value)
{
    const int id = value.typeId();
    const bool isText = id == QMetaType::QString;
    switch (typeOf(kind, property)) {
    case FieldType::Text:
        return QVariant(isText ? value.toString() : textOf(value));
    case FieldType::Number:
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
        if (id == QMetaType::Double || id == QMetaType::Int || id == QMetaType::LongLong)
            return QVariant(value.toDouble() != 0);
        if (isText) {
            if (const std::optional<bool> b = RegionalText::toBoolean(value.toString()))
                return QVariant(*b);
        }
        return std::nullopt;
    case FieldType::DateTime:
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

QStringList PimItem::categories(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[,;]")))) {
        if (!part.trimmed().isEmpty())
            out.append(part.trimmed());
    }
    return out;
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
        properties.insert(end, startTime.addSecs(PimMinutes::ToSeconds(minutes)));
    } else if (property == end && startTime.isValid()) {
        properties.insert(duration, double(startTime.secsTo(converted->toDateTime())) / 60.0);
    } else if (property == duration && startTime.isValid()) {
        properties.insert(end, startTime.addSecs(PimMinutes::ToSeconds(converted->toDouble())));
    }
    return true;
}
