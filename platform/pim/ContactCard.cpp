#include "platform/pim/ContactCard.h"

#include "platform/pim/PimItem.h"

#include <QDateTime>
#include <QSet>

namespace ContactCard {

namespace {

const QString kExtension = QStringLiteral("X-VELMORA-");
const QString kSlot = QStringLiteral("X-VELMORA-SLOT");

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

} // namespace

VCard::Card FromProperties(const QVariantMap &properties)
{
    VCard::Card card;
    QSet<QString> done;
    auto take = [&](const char *name) {
        done.insert(QLatin1String(name));
        return text(properties, QLatin1String(name));
    };
    auto has = [&](const char *name) {
        return properties.contains(QLatin1String(name));
    };

    // FN and N are required in every card.
    card.append(property(QStringLiteral("FN"), {take("FullName")}));
    QStringList name;
    for (const char *part : kName)
        name.append(take(part));
    card.append(property(QStringLiteral("N"), name));
    for (const Single &s : kSingles) {
        if (!has(s.property) || done.contains(QLatin1String(s.property)))
            continue;
        const QString value = QLatin1String(s.property) == QLatin1String("Birthday")
                                  ? birthdayText(properties.value(QLatin1String(s.property)))
                                  : text(properties, QLatin1String(s.property));
        done.insert(QLatin1String(s.property));
        card.append(property(QLatin1String(s.name), {value}));
    }
    if (has(kOrganization[0]) || has(kOrganization[1]))
        card.append(
            property(QStringLiteral("ORG"), {take(kOrganization[0]), take(kOrganization[1])}));
    for (const Telephone &t : kTelephones) {
        if (has(t.property))
            card.append(
                property(QStringLiteral("TEL"), {take(t.property)}, QLatin1String(t.types)));
    }
    for (int slot = 0; slot < 3; ++slot) {
        if (!has(kEmails[slot]))
            continue;
        VCard::Property p =
            property(QStringLiteral("EMAIL"), {take(kEmails[slot])},
                     slot == 0 ? QStringLiteral("INTERNET,PREF") : QStringLiteral("INTERNET"));
        p.parameters.append({kSlot, {QString::number(slot + 1)}});
        card.append(p);
    }
    for (const Address &a : kAddresses) {
        const QString prefix = QLatin1String(a.prefix) + QStringLiteral("Address");
        QStringList parts;
        bool any = false;
        for (const char *part : kAddressParts) {
            const QString key = part ? prefix + QLatin1String(part) : QString();
            any = any || (part && properties.contains(key));
            parts.append(part ? text(properties, key) : QString());
            done.insert(key);
        }
        if (any)
            card.append(property(QStringLiteral("ADR"), parts, QLatin1String(a.type)));
        if (properties.contains(prefix)) {
            done.insert(prefix);
            card.append(property(QStringLiteral("LABEL"), {text(properties, prefix)},
                                 QLatin1String(a.type)));
        }
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (!done.contains(it.key()))
            card.append(property(kExtension + it.key(), {PimItem::textOf(*it)}));
    }
    return card;
}

QVariantMap ToProperties(const VCard::Card &card)
{
    QVariantMap out;
    for (const VCard::Property &p : card) {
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
    return out;
}

} // namespace ContactCard
