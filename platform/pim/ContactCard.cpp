/*
 * Turns a contact's property map into vCard lines and back. FromProperties sorts the map's values
 * into numbered slots in one pass, using name tables that are built once. It writes FN and N, the
 * single-valued lines, ORG, TEL, EMAIL, ADR and LABEL from those slots, and writes every key that
 * has no slot as an X-VELMORA- line. ToProperties reverses this, matching TEL, ADR and LABEL by
 * their sorted TYPE values or an extra parameter, and EMAIL by its slot parameter. Names listed in
 * X-VELMORA-EMPTY are set empty last, so they override what FN gave.
 */
#include "platform/pim/ContactCard.h"

#include "platform/pim/PimItem.h"

#include <QDateTime>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace ContactCard {

namespace {

// ToProperties strips this prefix, compared without regard to case, to get back the property name
// as it was written.
const QString kExtension = QStringLiteral("X-VELMORA-");
// Holds 1, 2 or 3, so the reader restores an address to Email1Address, Email2Address or
// Email3Address even when an earlier one is absent.
const QString kSlot = QStringLiteral("X-VELMORA-SLOT");
// An empty value is left out, as if it had never come; the one exception is
// a full name, whose place in the card another name takes: this lists it.
const QString kEmpty = QStringLiteral("X-VELMORA-EMPTY");

struct Single
{
    const char *property;
    const char *name;
};
// FromProperties writes FullName as FN ahead of this loop, formats Birthday as an ISO date and
// writes Categories as a list. Every other entry is one line holding one component.
constexpr Single kSingles[] = {
    {"FullName", "FN"}, {"NickName", "NICKNAME"},     {"JobTitle", "TITLE"}, {"Profession", "ROLE"},
    {"Body", "NOTE"},   {"Categories", "CATEGORIES"}, {"WebPage", "URL"},    {"Birthday", "BDAY"},
};

// Every number is a TEL line that other address books show, with the
// nearest standard type. Where that type is another number's too, the line
// names its own kind in a parameter, so our reader puts it back in place.
struct Telephone
{
    const char *property;
    const char *types; // sorted, comma-separated
    bool named;        // the kind stands in kPhoneKind
};
// The unnamed entries all have distinct types strings, so an unnamed TEL line maps back to at most
// one property. The types are kept sorted so they compare equal to sortedTypes, e.g.
// TYPE=WORK,VOICE gives "VOICE,WORK", which is BusinessTelephoneNumber.
constexpr Telephone kTelephones[] = {
    {"BusinessTelephoneNumber", "VOICE,WORK", false},
    {"HomeTelephoneNumber", "HOME,VOICE", false},
    {"MobileTelephoneNumber", "CELL", false},
    {"BusinessFaxNumber", "FAX,WORK", false},
    {"HomeFaxNumber", "FAX,HOME", false},
    {"PagerNumber", "PAGER", false},
    {"CarTelephoneNumber", "CAR", false},
    {"ISDNNumber", "ISDN", false},
    {"PrimaryTelephoneNumber", "PREF,VOICE", false},
    {"Business2TelephoneNumber", "VOICE,WORK", true},
    {"CompanyMainTelephoneNumber", "VOICE,WORK", true},
    {"AssistantTelephoneNumber", "VOICE,WORK", true},
    {"Home2TelephoneNumber", "HOME,VOICE", true},
    {"OtherTelephoneNumber", "VOICE", true},
    {"CallbackTelephoneNumber", "VOICE", true},
    {"RadioTelephoneNumber", "VOICE", true},
    {"OtherFaxNumber", "FAX", true},
    {"TelexNumber", "MSG", true},
    {"TTYTDDTelephoneNumber", "MSG", true},
};
const QString kPhoneKind = QStringLiteral("X-VELMORA-KIND");

// Email1Address is written with TYPE=INTERNET,PREF and the others with TYPE=INTERNET.
constexpr const char *kEmails[] = {"Email1Address", "Email2Address", "Email3Address"};
// In the order of N's components: family, given, additional, prefix and suffix.
constexpr const char *kName[] = {"LastName", "FirstName", "MiddleName", "Title", "Suffix"};
// ORG's components in order: organisation name, then unit.
constexpr const char *kOrganization[] = {"CompanyName", "Department"};

struct Address
{
    const char *prefix;
    const char *type;
};
// The prefix plus "Address" names the whole address, which goes to LABEL; adding a part name gives
// that part, e.g. "HomeAddressCity". The reader takes a line only when its sorted TYPE values
// equal the type exactly.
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

// Deduplicated and sorted, so the order of the TYPE values does not matter: WORK, VOICE, WORK
// gives "VOICE,WORK".
QString sortedTypes(const VCard::Property &p)
{
    QStringList types = p.parameter(QStringLiteral("TYPE"));
    types.removeDuplicates();
    types.sort();
    return types.join(QLatin1Char(','));
}

using Parameter = QPair<QString, QStringList>;

// "HOME,VOICE" gives TYPE with the two values HOME and VOICE.
Parameter typeParameter(const char *types)
{
    return {QStringLiteral("TYPE"), QString::fromLatin1(types).split(QLatin1Char(','))};
}

// Every name and parameter the writer uses, made once: a batch writes
// thousands of cards with them. Each property a standard line takes has a
// slot; a card's values are sorted into the slots in one pass over them.
struct Names
{
    QString fileAs = QStringLiteral("FileAs");
    QString fn = QStringLiteral("FN");
    QString n = QStringLiteral("N");
    QString org = QStringLiteral("ORG");
    QString tel = QStringLiteral("TEL");
    QString email = QStringLiteral("EMAIL");
    QString adr = QStringLiteral("ADR");
    QString label = QStringLiteral("LABEL");
    QString fullNameKey = QStringLiteral("FullName");
    // In the same order as kSingles and the singles array.
    QStringList singleNames;
    // In the same order as kTelephones. A named entry carries the TYPE parameter plus
    // X-VELMORA-KIND naming its property.
    QList<QList<Parameter>> telephoneParameters;
    std::array<Parameter, 3> emailSlots;
    Parameter preferredEmail = typeParameter("INTERNET,PREF");
    Parameter otherEmail = typeParameter("INTERNET");
    QList<Parameter> addressTypes;

    // Each slotted key maps to a dense index from 0 in the order of first request, so its size is
    // the length of FromProperties' value array.
    QHash<QString, int> slotOf;
    // FullName, Birthday, Categories, FirstName and LastName already got slots in the table loops,
    // so the constructor's later lookups return those same numbers.
    int fullName = 0, birthday = 0, categories = 0, firstName = 0, lastName = 0;
    std::array<int, std::size(kName)> name{};
    std::array<int, std::size(kOrganization)> organization{};
    std::array<int, std::size(kSingles)> singles{};
    std::array<int, std::size(kTelephones)> telephones{};
    std::array<int, std::size(kEmails)> emails{};
    std::array<int, std::size(kAddresses)> addresses{};
    // -1 for the part that is not used
    std::array<std::array<int, std::size(kAddressParts)>, std::size(kAddresses)> addressParts{};

    // The slot of a property, given the first time it is asked for.
    int slot(const QString &key)
    {
        const auto known = slotOf.constFind(key);
        // An unknown key gets the current size as its slot: the first key gets 0, the next 1, and
        // asking again returns the stored number.
        return known != slotOf.cend() ? *known : *slotOf.insert(key, int(slotOf.size()));
    }

    Names()
    {
        for (size_t i = 0; i < std::size(kName); ++i)
            name[i] = slot(QLatin1String(kName[i]));
        for (size_t i = 0; i < std::size(kOrganization); ++i)
            organization[i] = slot(QLatin1String(kOrganization[i]));
        for (size_t i = 0; i < std::size(kSingles); ++i) {
            singles[i] = slot(QLatin1String(kSingles[i].property));
            singleNames.append(QLatin1String(kSingles[i].name));
        }
        for (size_t i = 0; i < std::size(kTelephones); ++i) {
            telephones[i] = slot(QLatin1String(kTelephones[i].property));
            QList<Parameter> parameters{typeParameter(kTelephones[i].types)};
            if (kTelephones[i].named)
                parameters.append({kPhoneKind, {QLatin1String(kTelephones[i].property)}});
            telephoneParameters.append(parameters);
        }
        for (size_t i = 0; i < std::size(kEmails); ++i) {
            emails[i] = slot(QLatin1String(kEmails[i]));
            emailSlots[i] = {kSlot, {QString::number(i + 1)}};
        }
        for (size_t a = 0; a < std::size(kAddresses); ++a) {
            // e.g. "BusinessAddress", whose own slot holds the full text that goes to LABEL.
            const QString prefix = QLatin1String(kAddresses[a].prefix) + QStringLiteral("Address");
            addresses[a] = slot(prefix);
            for (size_t i = 0; i < std::size(kAddressParts); ++i)
                addressParts[a][i] =
                    kAddressParts[i] ? slot(prefix + QLatin1String(kAddressParts[i])) : -1;
            addressTypes.append(typeParameter(kAddresses[a].type));
        }
        fullName = slot(QStringLiteral("FullName"));
        birthday = slot(QStringLiteral("Birthday"));
        categories = slot(QStringLiteral("Categories"));
        firstName = slot(QStringLiteral("FirstName"));
        lastName = slot(QStringLiteral("LastName"));
    }
};

// A function-local static, built on the first call and shared by every later one.
const Names &names()
{
    static const Names all;
    return all;
}

QString birthdayText(const QVariant &value)
{
    // A day alone, also where its midnight is skipped and it starts later,
    // or the clock skips the whole of it.
    if (PimItem::isDay(value))
        return PimItem::dayOf(value).toString(Qt::ISODate);
    // Anything that is not a whole day is written as its plain text.
    return PimItem::textOf(value);
}

} // namespace

// Yields the card's lines in a fixed order: FN, N, the single lines, ORG, TEL, EMAIL, ADR and
// LABEL, the X-VELMORA- lines for unslotted keys, and last the X-VELMORA-EMPTY marker.
VCard::Card FromProperties(const QVariantMap &properties)
{
    const Names &k = names();
    // The values of the standard lines by slot, the rest in the map's order.
    QVarLengthArray<const QVariant *, 64> values(k.slotOf.size(), nullptr);
    // Iterators into properties, kept in the map's key order. They stay valid only while the map
    // is not changed, which holds for this call.
    QVarLengthArray<QVariantMap::const_iterator, 128> others;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const auto known = k.slotOf.constFind(it.key());
        if (known != k.slotOf.cend())
            values[*known] = &it.value();
        else
            others.append(it);
    }
    // True for a key that is present even when its text is empty, so an absent key and an empty
    // one are told apart.
    auto has = [&](int slot) {
        return values[slot] != nullptr;
    };
    auto take = [&](int slot) {
        // Absent slots read as an empty string.
        return values[slot] ? PimItem::textOf(*values[slot]) : QString();
    };
    VCard::Card card;
    card.reserve(32);
    // A line only for a value that is there.
    auto add = [&](const QString &name, const QStringList &components,
                   const Parameter *types = nullptr) {
        // Drops the line when every component is empty; an ADR whose seven parts are all empty is
        // left out.
        if (std::none_of(components.cbegin(), components.cend(),
                         [](const QString &c) { return !c.isEmpty(); }))
            return;
        VCard::Property p{name, {}, components};
        if (types)
            p.parameters.append(*types);
        card.append(std::move(p));
    };

    // FN and N are in every card; one without a full name is shown by
    // another name, since every card needs one.
    const QString fullName = take(k.fullName);
    QString shown = fullName;
    if (shown.isEmpty()) {
        // FirstName "Ann" and no LastName join to "Ann " and trim to "Ann".
        const QString given =
            QStringList{take(k.firstName), take(k.lastName)}.join(QLatin1Char(' ')).trimmed();
        // FileAs has no slot, so it is read from the map directly and is also written later as
        // X-VELMORA-FileAs. The order tried is FileAs, the given name, the company and the first
        // email.
        for (const QString &name :
             {text(properties, k.fileAs), given, take(k.organization[0]), take(k.emails[0])}) {
            // A name that is only blanks is passed over, but the one chosen keeps its spaces. When
            // none fits, shown stays empty and equals fullName.
            if (!name.trimmed().isEmpty()) {
                shown = name;
                break;
            }
        }
    }
    // Appended directly rather than through add, so FN is present even when empty; the same holds
    // for N.
    card.append({k.fn, {}, {shown}});
    QStringList name;
    for (const int part : k.name)
        name.append(take(part));
    card.append({k.n, {}, name});
    for (size_t i = 0; i < k.singles.size(); ++i) {
        const int slot = k.singles[i];
        // The full name has its line already.
        if (slot == k.fullName || !has(slot))
            continue;
        const QString value = slot == k.birthday ? birthdayText(*values[slot]) : take(slot);
        if (slot == k.categories) {
            // PimItem::categories splits the text into entries; when that gives none, no
            // CATEGORIES line is written.
            VCard::Property list{k.singleNames[qsizetype(i)], {}, PimItem::categories(value)};
            list.list = true;
            if (!list.components.isEmpty())
                card.append(list);
            continue;
        }
        add(k.singleNames[qsizetype(i)], {value});
    }
    if (has(k.organization[0]) || has(k.organization[1]))
        add(k.org, {take(k.organization[0]), take(k.organization[1])});
    // A number with empty text is skipped; each other number gets the parameters prepared for its
    // table entry.
    for (size_t i = 0; i < k.telephones.size(); ++i) {
        const QString number = take(k.telephones[i]);
        if (!number.isEmpty())
            card.append({k.tel, k.telephoneParameters[qsizetype(i)], {number}});
    }
    for (size_t slot = 0; slot < k.emails.size(); ++slot) {
        const QString address = take(k.emails[slot]);
        if (address.isEmpty())
            continue;
        // Only Email2Address present gives one line, TYPE=INTERNET and X-VELMORA-SLOT=2, which the
        // reader puts back in Email2Address.
        VCard::Property p{k.email, {slot == 0 ? k.preferredEmail : k.otherEmail}, {address}};
        p.parameters.append(k.emailSlots[slot]);
        card.append(p);
    }
    for (size_t a = 0; a < k.addresses.size(); ++a) {
        QStringList parts;
        for (const int part : k.addressParts[a])
            parts.append(part < 0 ? QString() : take(part));
        add(k.adr, parts, &k.addressTypes[qsizetype(a)]);
        if (has(k.addresses[a]))
            add(k.label, {take(k.addresses[a])}, &k.addressTypes[qsizetype(a)]);
    }
    // e.g. key "FileAs" becomes an X-VELMORA-FileAs line; keys with empty text are left out.
    for (const QVariantMap::const_iterator &it : others) {
        const QString value = PimItem::textOf(*it);
        if (!value.isEmpty())
            card.append({kExtension + it.key(), {}, {value}});
    }
    // With no FullName and FN showing "Ann", this marker makes the reader set FullName to empty
    // rather than "Ann".
    if (shown != fullName)
        card.append({kEmpty, {}, {k.fullNameKey}});
    return card;
}

// Returns texts only. A property repeated in the card ends with the value of its last line, except
// the names marked empty, which are applied after every line.
QVariantMap ToProperties(const VCard::Card &card)
{
    QVariantMap out;
    // Gathered here and applied after the loop, so they override the value FN gave.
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
        // Checked ahead of the standard names, so these lines go back under their own key with
        // components joined by ';'.
        if (p.name.startsWith(kExtension, Qt::CaseInsensitive)) {
            out.insert(p.name.mid(kExtension.size()), p.components.join(QLatin1Char(';')));
            continue;
        }
        // Covers FN, NICKNAME, TITLE and the rest. CATEGORIES has already been handled and skipped
        // above.
        for (const Single &s : kSingles) {
            if (p.is(QLatin1String(s.name)))
                out.insert(QLatin1String(s.property), p.components.join(QLatin1Char(';')));
        }
        if (p.is(QStringLiteral("N"))) {
            // A missing component reads as empty, so each N line sets all five keys.
            for (int i = 0; i < 5; ++i)
                out.insert(QLatin1String(kName[i]), p.components.value(i));
        } else if (p.is(QStringLiteral("ORG"))) {
            out.insert(QLatin1String(kOrganization[0]), p.components.value(0));
            out.insert(QLatin1String(kOrganization[1]), p.components.value(1));
        } else if (p.is(QStringLiteral("TEL"))) {
            const QString named = p.parameter(kPhoneKind).value(0);
            for (const Telephone &t : kTelephones) {
                // An unnamed line matches on its sorted TYPE values, a named one on its
                // X-VELMORA-KIND value. Every entry that matches gets the number.
                if (named.isEmpty() ? !t.named && sortedTypes(p) == QLatin1String(t.types)
                                    : t.named && named.compare(QLatin1String(t.property),
                                                               Qt::CaseInsensitive) == 0)
                    out.insert(QLatin1String(t.property), p.value());
            }
        } else if (p.is(QStringLiteral("EMAIL"))) {
            // A missing or non-numeric slot reads as 0. Such a line fills Email1Address only when
            // that is not yet set, though a later line with slot 1 still replaces it.
            const int slot = p.parameter(kSlot).value(0).toInt();
            if (slot >= 1 && slot <= 3)
                out.insert(QLatin1String(kEmails[slot - 1]), p.value());
            else if (!out.contains(QLatin1String(kEmails[0])))
                out.insert(QLatin1String(kEmails[0]), p.value());
        } else if (p.is(QStringLiteral("ADR")) || p.is(QStringLiteral("LABEL"))) {
            for (const Address &a : kAddresses) {
                // TYPE=WORK,PREF matches none of the four types, so the line is dropped.
                if (sortedTypes(p) != QLatin1String(a.type))
                    continue;
                const QString prefix = QLatin1String(a.prefix) + QStringLiteral("Address");
                if (p.is(QStringLiteral("LABEL"))) {
                    out.insert(prefix, p.value());
                    continue;
                }
                // Seven is the length of kAddressParts; the unused extended address at index 1 is
                // skipped.
                for (int i = 0; i < 7; ++i) {
                    if (kAddressParts[i])
                        out.insert(prefix + QLatin1String(kAddressParts[i]), p.components.value(i));
                }
            }
        }
    }
    for (const QString &name : empty) {
        // A marker with an empty name is skipped, so no empty key is added.
        if (!name.isEmpty())
            out.insert(name, QString());
    }
    return out;
}

} // namespace ContactCard
