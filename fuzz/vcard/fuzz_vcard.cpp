// Reads arbitrary bytes as vCard text and maps every card to a contact's
// properties. Stops on any sanitizer report, and when writing what was read
// is not a fixed point: the text written for a card must read back to a card
// that is written the same again, so that the store's own files round-trip.
#include "platform/pim/ContactCard.h"
#include "platform/pim/VCard.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<VCard::Card>> cards = VCard::Read(bytes);
    if (!cards)
        return 0;
    for (const VCard::Card &card : *cards) {
        (void)ContactCard::ToProperties(card);
        const QByteArray written = VCard::Write(card);
        const std::optional<QList<VCard::Card>> again = VCard::Read(written);
        if (!again || again->size() != 1 || VCard::Write(again->first()) != written) {
            std::fprintf(stderr, "vcard: a written card does not read back\n%s\n",
                         written.constData());
            std::abort();
        }
    }
    return 0;
}
