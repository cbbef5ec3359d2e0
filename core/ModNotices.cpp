#include "core/ModNotices.h"

#include "core/AppContext.h"

// The pop-up program and sound playback come later; until then the notices are silent.
namespace ModNotices {

void ShowGreetings(AppContext &ctx, const QString &name, const QString &text, int mode)
{
    (void)ctx;
    (void)name;
    (void)text;
    (void)mode;
}

void PlayWav(AppContext &ctx, const QString &file)
{
    (void)ctx;
    (void)file;
}

} // namespace ModNotices
