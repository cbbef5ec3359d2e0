/*
 * Keeps a table of named picture recipes and draws each picture the first time it is asked for.
 * The add overloads register a recipe under a key and note the key's order. GetPicture and
 * TabPicture both go through drawn, which looks in a cache, falls back to the recipe and stores
 * what it draws. Tab pictures have their own recipe and cache tables, so they stay out of keys()
 * and contains(). icon builds on GetPicture and keeps one icon per key.
 */
#include "widgets/SkinPictures.h"

#include "widgets/SkinArt.h"

#include "platform/DesignFont.h"

#include <QPainter>
#include <QPainterPath>

using namespace SkinArt;

namespace {

// Size of the tree images, the window buttons and the small pictures.
const QSize kTree(16, 16);
const QSize kTab(73, 17);

QPixmap tab(const QString &word, bool clicked)
{
    return draw(kTab, [&](QPainter &p, const QSize &s) {
        QPolygonF shape;
        // A trapezoid whose top edge is 7 px shorter at each end; the half-pixel offsets put the 1
        // px outline on pixel centres.
        shape << QPointF(0.5, s.height() - 0.5) << QPointF(7, 0.5) << QPointF(s.width() - 7, 0.5)
              << QPointF(s.width() - 0.5, s.height() - 0.5);
        p.setPen(QPen(clicked ? QColor(0x7a, 0x8c, 0xaa) : QColor(0x8a, 0x8a, 0x8a), 1));
        p.setBrush(clicked ? QColor(Qt::white) : QColor(0xa9, 0xaf, 0xb8));
        p.drawPolygon(shape);
        p.setPen(clicked ? QColor(Qt::black) : QColor(0xe4, 0xe6, 0xea));
        // The caption is drawn at 10 in the text colour set just before, with the last argument
        // following the clicked state.
        DesignFont::DrawText(p, QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, word, 10,
                             clicked);
    });
}

} // namespace

SkinPictures::SkinPictures()
{
    // Only the recipes here; each picture is drawn when first asked for.
    addToolPictures();
    addTreePictures();
    addWindowPictures();
    addLastPictures();
    addTabPictures();
}

QPixmap SkinPictures::drawn(const QHash<QString, Maker> &makers, QHash<QString, QPixmap> &cache,
                            const QString &key)
{
    // A cached picture is returned without running its recipe again.
    if (const auto kept = cache.constFind(key); kept != cache.constEnd())
        return *kept;
    const auto make = makers.constFind(key);
    // An unknown key yields an empty picture and nothing is cached for it.
    if (make == makers.constEnd())
        return QPixmap();
    // A recipe may itself ask for another key, as MALEOFF does for MALE, and that picture is drawn
    // and cached first.
    const QPixmap picture = (*make)();
    cache.insert(key, picture);
    return picture;
}

QPixmap SkinPictures::GetPicture(const QString &lkey) const
{
    return drawn(mMakers, mPictures, lkey);
}

QPixmap SkinPictures::TabPicture(const QString &key) const
{
    return drawn(mTabMakers, mTabs, key);
}

QIcon SkinPictures::icon(const QString &lkey) const
{
    if (const auto kept = mIcons.constFind(lkey); kept != mIcons.constEnd())
        return *kept;
    const QPixmap picture = GetPicture(lkey);
    QIcon icon(picture);
    // The same pixmap for the Selected mode keeps the selected look from tinting it.
    icon.addPixmap(picture, QIcon::Selected);
    // An empty picture's icon is not kept, so each call for an unknown key builds a new one.
    if (!picture.isNull())
        mIcons.insert(lkey, icon);
    return icon;
}

void SkinPictures::add(const QString &key, Maker make)
{
    // A key added twice is listed twice in mOrder, while mMakers keeps only the later recipe.
    mOrder.append(key);
    mMakers.insert(key, std::move(make));
}

void SkinPictures::add(const QString &key, QSize size, Painter paint)
{
    // Turns a painting routine into a recipe that draws a picture of the given size when run.
    add(key, [size, paint = std::move(paint)] { return draw(size, paint); });
}

void SkinPictures::addTreePictures()
{
    add(QStringLiteral("USER"), kTree, [](QPainter &p, const QSize &s) {
        person(p, QRectF(1.5, 1, s.width() - 3, s.height() - 1.5), QColor(0x3d, 0x6e, 0xc9));
    });
    const QColor grey(0x9a, 0x9a, 0x9a);
    const QColor blue(0x2a, 0x5c, 0xc8);
    add(QStringLiteral("USERSOFFUP"), kTree,
        [=](QPainter &p, const QSize &s) { triangle(p, s, grey, false); });
    add(QStringLiteral("USERSOFFDOWN"), kTree,
        [=](QPainter &p, const QSize &s) { triangle(p, s, grey, true); });
    add(QStringLiteral("USERSDOWN"), kTree,
        [=](QPainter &p, const QSize &s) { triangle(p, s, blue, true); });
    add(QStringLiteral("USERSUP"), kTree,
        [=](QPainter &p, const QSize &s) { triangle(p, s, blue, false); });
    add(QStringLiteral("MALE"), kTree,
        [](QPainter &p, const QSize &s) { face(p, QRectF(0, 0, s.width(), s.height()), false); });
    add(QStringLiteral("FEMALE"), kTree,
        [](QPainter &p, const QSize &s) { face(p, QRectF(0, 0, s.width(), s.height()), true); });
    // The greyed versions are made from the coloured faces, so asking for MALEOFF also draws and
    // caches MALE.
    add(QStringLiteral("MALEOFF"), [this] { return greyed(GetPicture(QStringLiteral("MALE"))); });
    add(QStringLiteral("FEMALEOFF"),
        [this] { return greyed(GetPicture(QStringLiteral("FEMALE"))); });
}

void SkinPictures::addWindowPictures()
{
    add(QStringLiteral("CLOSE"), kTree,
        [](QPainter &p, const QSize &s) { roundButton(p, s, true, false); });
    add(QStringLiteral("CLOSEOVER"), kTree,
        [](QPainter &p, const QSize &s) { roundButton(p, s, true, true); });
    add(QStringLiteral("MINOVER"), kTree,
        [](QPainter &p, const QSize &s) { roundButton(p, s, false, true); });
    add(QStringLiteral("MIN"), kTree,
        [](QPainter &p, const QSize &s) { roundButton(p, s, false, false); });
}

void SkinPictures::addTabPictures()
{
    const std::pair<const char *, const char *> tabs[] = {
        {"REMINDER", "Reminders"}, {"USER", "Users"}, {"NOTES", "Notes"}};
    for (const auto &[key, word] : tabs) {
        const QString caption = QLatin1String(word);
        // Each caption gives two keys, e.g. "USER" becomes "USERNORMAL" and "USERCLICKED", both
        // drawn with the same word.
        mTabMakers.insert(QLatin1String(key) + QStringLiteral("NORMAL"),
                          [caption] { return tab(caption, false); });
        mTabMakers.insert(QLatin1String(key) + QStringLiteral("CLICKED"),
                          [caption] { return tab(caption, true); });
    }
}
