#pragma once

// The page's token on disk: made on the first start (32 random bytes as hexadecimal, in a file
// only its owner may read), read on every later one. A token file that other users can read is
// refused rather than used: whoever reads it can switch the controllers' identify.

#include <QString>
#include <optional>

class QTextStream;

namespace glintra::watch {

// The token in `path`; when there is no file there, a new token written to it and announced on
// `log`. Nothing, with the reason in `error`, when the file cannot be made, read or trusted.
std::optional<QString> loadOrMakeToken(const QString& path, QTextStream& log, QString& error);

}  // namespace glintra::watch
