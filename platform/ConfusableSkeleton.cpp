/*
 * Computes ICU confusable skeletons with one spoof checker that is opened on first use and then
 * shared. of() returns the text unchanged when the checker could not be opened or when the
 * skeleton call fails.
 */
#include "platform/ConfusableSkeleton.h"

#include <unicode/uspoof.h>

#include <memory>

namespace ConfusableSkeleton {

namespace {

struct CheckerClose
{
    void operator()(USpoofChecker *checker) const { uspoof_close(checker); }
};
using Checker = std::unique_ptr<USpoofChecker, CheckerClose>;

// ICU reads its confusable table once per checker; the checker is never
// changed after it is opened, and ICU allows its use from any thread.
const USpoofChecker *checker()
{
    // A static local is initialised once, even with concurrent callers. If opening fails it holds
    // null, and every later call sees that null.
    static const Checker shared = [] {
        UErrorCode status = U_ZERO_ERROR;
        Checker opened(uspoof_open(&status));
        return U_SUCCESS(status) ? std::move(opened) : Checker();
    }();
    return shared.get();
}

} // namespace

QString of(const QString &text)
{
    const USpoofChecker *spoof = checker();
    if (!spoof || text.isEmpty())
        return text;
    const auto *source = reinterpret_cast<const UChar *>(text.utf16());
    // The first guess is twice the length plus eight; for "abc" that is 14 UTF-16 units.
    QString skeleton(text.size() * 2 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = uspoof_getSkeleton(spoof, 0, source, int32_t(text.size()),
                                        reinterpret_cast<UChar *>(skeleton.data()),
                                        int32_t(skeleton.size()), &status);
    // On overflow ICU returns the length it needs; the buffer is resized to that length and the
    // call is repeated once.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        skeleton.resize(length);
        status = U_ZERO_ERROR;
        length = uspoof_getSkeleton(spoof, 0, source, int32_t(text.size()),
                                    reinterpret_cast<UChar *>(skeleton.data()),
                                    int32_t(skeleton.size()), &status);
    }
    if (U_FAILURE(status))
        return text;
    // Trims the guessed buffer to the units actually written.
    skeleton.resize(length);
    return skeleton;
}

} // namespace ConfusableSkeleton
