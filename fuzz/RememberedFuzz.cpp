#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "link/fleet/RememberedJson.h"

using glintra::fuzz::require;
namespace store = glintra::fleet;

// The file of remembered controllers: refused with a reason, or read into networks that are
// written back and read again to the same file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    QString error;
    const auto networks = store::rememberedFromJson(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), error);
    if (!networks) {
        require(!error.isEmpty());
        return 0;
    }
    const QByteArray written = store::rememberedToJson(*networks);
    QString againError;
    const auto again = store::rememberedFromJson(written, againError);
    require(again.has_value());
    require(store::rememberedToJson(*again) == written);
    return 0;
}
