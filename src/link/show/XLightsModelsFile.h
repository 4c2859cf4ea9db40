#pragma once

// xLights' models file (xlights_rgbeffects.xml) on disk: read with a bound and an XML reader into
// the plain values of rules/show. Qt Core only.

#include <QByteArray>
#include <QString>
#include <optional>

#include "rules/show/XLightsModels.h"

namespace glintra::show {

// A show's models file also holds its effects presets, palettes and views; large shows reach
// tens of megabytes, so the bound is well above them while still read at once.
inline constexpr qint64 kMaxModelsFileBytes = 64 * 1024 * 1024;

struct ModelsReadResult {
    std::optional<XModelsFile> file;
    QString error;  // why the file cannot be used, when `file` is empty
};

// Parses the text of a models file: every "model" element under "models" below the "xrgb" root.
// Unknown attributes and elements are skipped; an attribute the values need that is not a
// number is noted in that model's problems and the others go on. Text that is not XML, or ends
// in the middle of it, is refused.
ModelsReadResult parseModels(const QByteArray& bytes);

// Reads the file at `path` (a regular file of at most kMaxModelsFileBytes) and parses it.
ModelsReadResult readModelsFile(const QString& path);

}  // namespace glintra::show
