#pragma once

#include "platform/pim/VCard.h"

#include <QVariantMap>

// A contact's properties as a vCard: the standard properties where one
// exists (FN, N, NICKNAME, ORG, TITLE, ROLE, NOTE, CATEGORIES, URL, BDAY,
// TEL, EMAIL, ADR, LABEL), every other as X-VELMORA-<Property>, so nothing
// is lost and other programs still read the card.
namespace ContactCard {

VCard::Card FromProperties(const QVariantMap &properties);
// The properties as texts; the store converts them to their types.
QVariantMap ToProperties(const VCard::Card &card);

} // namespace ContactCard
