#include "platform/pim/ContactCard.h"

#include "platform/pim/PimItem.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace ContactCard {

namespace {

const QString kExtension = QStringLiteral("X-VELMORA-");
const QString kSlot = QStringLiteral("X-VELMORA-SLOT");
// An empty value is left out, as if it had never come; the one exception is
// a full name, whose place in the card another name takes: this lists it.
const QString kEmpty = QStringLiteral("X-VELMORA-EMPTY");

struct Single
{
    const char *property;
    const char *name;
};
constexpr Single kSingles[] = {
    {"FullName", "FN"}, {"NickName", "NICKNAME"},     {"JobTitle", "TITLE"}, {"Profession", "ROLE"},
    {"Body", "NOTE"},   {"Categories", "CATEGORIES"}, {"WebPage", "URL"},    {"Birthday", "BDAY"},
};

struct Telephone
{
    const char *property;
    const char *types; // sorted, comma-separated
};
constexpr Telephone kTelephones[] = {
    {"BusinessTelephoneNumber", "VOICE,WORK"},
    {"HomeTelephoneNumber", "HOME,VOICE"},
    {"MobileTelephoneNumber", "CELL"},
    {"BusinessFaxNumber", "FAX,WORK"},
    {"HomeFaxNumber", "FAX,HOME"},
    {"PagerNumber", "PAGER"},
    {"CarTelephoneNumber", "CAR"},
    {"ISDNNumber", "ISDN"},
    {"PrimaryTelephoneNumber", "PREF,VOICE"},
};

constexpr const char *kEmails[] = {"Email1Address", "Email2Address", "Email3Address"};
constexpr const char *kName[] = {"LastName", "FirstName", "MiddleName", "Title", "Suffix"};
constexpr const char *kOrganization[] = {"CompanyName", "Department"};

struct Address
{
    const char *prefix;
    const char *type;
};
constexpr Address kAddresses[] = {
    {"Business", "WORK"}, {"Home", "HOME"}, {"Other", "X-OTHER"}, {"Mailing", "POSTAL"}};
// ADR components: post office box, extended address, street, city, state,
// postal code, country; the extended address is not used.
constexpr const char *kAddressParts[] = {"PostOfficeBox", nullptr,      "Street", "City",
                                         "State",         "PostalCode", "Country"};

QString text(const QVariantMap &properties, const QString &name)
{
    return PimItem::textOf(properties.value(name));
}

QString sortedTypes(const VCard::Property &p)
{
    QStringList types = p.parameter(QStringLiteral("TYPE"));
    types.removeDuplicates();
    types.sort();
    return types.join(QLatin1Char(','));
}

VCard::Property property(const QString &name, const QStringList &components,
                         const QString &types = QString())
{
    VCard::Property p{name, {}, components};
    if (!types.isEmpty())
        p.parameters.append({QStringLiteral("TYPE"), types.split(QLatin1Char(','))});
    return p;
}

QString birthdayText(const QVariant &value)
{
    const QDateTime when = value.toDateTime();
    if (when.isValid() && when.time() == QTime(0, 0))
        return when.date().toString(Qt::ISODate);
    return PimItem::textOf(value);
}

// The name a card is shown by when it has no full name: every card needs one.
QString shownName(const QVariantMap &properties)
{
    const QString given = QStringList{text(properties, QStringLiteral("FirstName")),
                                      text(properties, QStringLiteral("LastName"))}
                              .join(QLatin1Char(' '))
                              .trimmed();
    for (const QString &name : {text(properties, QStringLiteral("FileAs")), given,
                                text(properties, QStringLiteral("CompanyName")),
                                text(properties, QStringLiteral("Email1Address"))}) {
        if (!name.trimmed().isEmpty())
            return name;
    }
    return QString();
}

} // namespace

VCard::Card FromProperties(const QVariantMap &properties)
{
    VCard::Card card;
    QSet<QString> done;
    auto take = [&](const QString &name) {
        done.insert(name);
        return text(properties, name);
    };
    auto has = [&](const char *name) {
        return properties.contains(QLatin1String(name));
    };
    auto add = [&](const QString &name, const QStringList &components, const QString &types = {}) {
        if (std::any_of(components.cbegin(), components.cend(),
                        [](const QString &c) { return !c.isEmpty(); }))
            card.append(property(name, components, types));
    };

    // FN and N are in every card.
    const QString fullName = take(QStringLiteral("FullName"));
    const QString shown = fullName.isEmpty() ? shownName(properties) : fullName;
    card.append(property(QStringLiteral("FN"), {shown}));
    QStringList name;
    for (const char *part : kName)
        name.append(take(QLatin1String(part)));
    card.append(property(QStringLiteral("N"), name));
    for (const Single &s : kSingles) {
        const QString key = QLatin1String(s.property);
        if (!properties.contains(key) || done.contains(key))
            continue;
        const QString value =
            key == QLatin1String("Birthday") ? birthdayText(properties.value(key)) : take(key);
        done.insert(key);
        if (key == QLatin1String("Categories")) {
            VCard::Property list = property(QLatin1String(s.name), PimItem::categories(value));
            list.list = true;
            if (!list.components.isEmpty())
                card.append(list);
            continue;
        }
        add(QLatin1String(s.name), {value});
    }
    if (has(kOrganization[0]) || has(kOrganization[1]))
        add(QStringLiteral("ORG"),
            {take(QLatin1String(kOrganization[0])), take(QLatin1String(kOrganization[1]))});
    for (const Telephone &t : kTelephones) {
        if (has(t.property))
            add(QStringLiteral("TEL"), {take(QLatin1String(t.property))}, QLatin1String(t.types));
    }
    for (int slot = 0; slot < 3; ++slot) {
        if (!has(kEmails[slot]))
            continue;
        const QString address = take(QLatin1String(kEmails[slot]));
        if (address.isEmpty())
            continue;
        VCard::Property p =
            property(QStringLiteral("EMAIL"), {address},
                     slot == 0 ? QStringLiteral("INTERNET,PREF") : QStringLiteral("INTERNET"));
        p.parameters.append({kSlot, {QString::number(slot + 1)}});
        card.append(p);
    }
    for (const Address &a : kAddresses) {
        const QString prefix = QLatin1String(a.prefix) + QStringLiteral("Address");
        QStringList parts;
        for (const char *part : kAddressParts)
            parts.append(part ? take(prefix + QLatin1String(part)) : QString());
        add(QStringLiteral("ADR"), parts, QLatin1String(a.type));
        if (properties.contains(prefix))
            add(QStringLiteral("LABEL"), {take(prefix)}, QLatin1String(a.type));
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!done.contains(it.key()))
            add(kExtension + it.key(), {take(it.key())});
    }
    if (shown != fullName)
        card.append(property(kEmpty, {QStringLiteral("FullName")}));
    return card;
}

QVariantMap ToProperties(const VCard::Card &card)
{
    QVariantMap out;
    QStringList empty;
    for (const VCard::Property &p : card) {
        if (p.is(kEmpty)) {
            empty += p.values();
            continue;
        }
        if (p.is(QStringLiteral("CATEGORIES"))) {
            // Kept as Outlook shows the list; a card of ours written before
            // held it as one escaped value, which splits the same.
            out.insert(
                QStringLiteral("Categories"),
                PimItem::categories(p.values().join(QLatin1Char(','))).join(QStringLiteral(", ")));
            continue;
        }
        if (p.name.startsWith(kExtension, Qt::CaseInsensitive)) {
            out.insert(p.name.mid(kExtension.size()), p.components.join(QLatin1Char(';')));
            continue;
        }
        for (const Single &s : kSingles) {
            if (p.is(QLatin1String(s.name)))
                out.insert(QLatin1String(s.property), p.components.join(QLatin1Char(';')));
        }
        if (p.is(QStringLiteral("N"))) {
            for (int i = 0; i < 5; ++i)
                out.insert(QLatin1String(kName[i]), p.components.value(i));
        } else if (p.is(QStringLiteral("ORG"))) {
            out.insert(QLatin1String(kOrganization[0]), p.components.value(0));
            out.insert(QLatin1String(kOrganization[1]), p.components.value(1));
        } else if (p.is(QStringLiteral("TEL"))) {
            for (const Telephone &t : kTelephones) {
                if (sortedTypes(p) == QLatin1String(t.types))
                    out.insert(QLatin1String(t.property), p.value());
            }
        } else if (p.is(QStringLiteral("EMAIL"))) {
            const int slot = p.parameter(kSlot).value(0).toInt();
            if (slot >= 1 && slot <= 3)
                out.insert(QLatin1String(kEmails[slot - 1]), p.value());
            else if (!out.contains(QLatin1String(kEmails[0])))
                out.insert(QLatin1String(kEmails[0]), p.value());
        } else if (p.is(QStringLiteral("ADR")) || p.is(QStringLiteral("LABEL"))) {
            for (const Address &a : kAddresses) {
                if (sortedTypes(p) != QLatin1String(a.type))
                    continue;
                const QString prefix = QLatin1String(a.prefix) + QStringLiteral("Address");
                if (p.is(QStringLiteral("LABEL"))) {
                    out.insert(prefix, p.value());
                    continue;
                }
                for (int i = 0; i < 7; ++i) {
                    if (kAddressParts[i])
                        out.insert(prefix + QLatin1String(kAddressParts[i]), p.components.value(i));
                }
            }
        }
    }
    for (const QString &name : empty) {
        if (!name.isEmpty())
            out.insert(name, QString());
    }
    return out;
}

} // namespace ContactCard
