/*
 * Turns a firmware file's path into a PreparedFirmware. prepareFirmwareFile checks the name and
 * then loads and checks the content; prepareFirmwareFor then checks that the targets share one
 * model and compares the name's generation with that model; prepareFirmware chains the two. Every
 * refusal goes through refused, which empties the bytes, so a refused file carries nothing that
 * could be sent.
 */
#include "link/ops/FirmwarePreparation.h"

#include <QStringList>
#include <string_view>

#include "link/firmware/FirmwareFileLoad.h"
#include "rules/firmware/FirmwareFile.h"
#include "rules/firmware/FirmwareModel.h"

namespace glintra::ops {

namespace {

using Outcome = PreparedFirmware::Outcome;

// The rules read UTF-16 text without Qt; a QString's characters are exactly that.
std::u16string_view view(const QString& text) {
    // The view borrows the QString's own buffer without copying, so it must not be used after
    // `text` changes or is destroyed.
    return {reinterpret_cast<const char16_t*>(text.constData()),
            static_cast<std::size_t>(text.size())};
}

// Path, fileName and any model already set are kept so messages can still name the file, but the
// bytes are cleared whatever the outcome; reason stays empty unless given.
PreparedFirmware refused(PreparedFirmware file, Outcome outcome, QString problem,
                         QString reason = {}) {
    file.outcome = outcome;
    file.bytes.clear();
    file.problem = std::move(problem);
    file.reason = std::move(reason);
    return file;
}

}  // namespace

QString firmwareFileNameOf(const QString& path) {
    const std::u16string_view name = firmware::firmwareFileName(view(path));
    return QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
}

PreparedFirmware prepareFirmwareFile(const QString& path) {
    PreparedFirmware file;
    file.path = path;
    file.fileName = firmwareFileNameOf(path);
    // Whether it is a firmware file at all follows from the name alone, whatever the model.
    if (firmware::checkFirmwareFile(u"", view(file.fileName)) ==
        firmware::FirmwareFileCheck::NotFirmware) {
        // A refused name stops here before the file is opened; problem and reason stay empty for
        // NotFirmware.
        return refused(std::move(file), Outcome::NotFirmware, {});
    }
    firmware::LoadedFirmware loaded = firmware::loadFirmwareFile(path);
    // Only Good keeps the loaded bytes; CannotRead and NotIntelHex each pass the loader's reason
    // on into `reason`.
    switch (loaded.verdict) {
        case firmware::LoadedFirmware::Verdict::Good:
            file.outcome = Outcome::Ready;
            file.bytes = std::move(loaded.bytes);
            return file;
        case firmware::LoadedFirmware::Verdict::CannotRead:
            return refused(std::move(file), Outcome::CannotRead,
                           QStringLiteral("Cannot read the firmware file."),
                           std::move(loaded.reason));
        // Breaks out to the NotIntelHex refusal below, which is also where any verdict not listed
        // here ends up.
        case firmware::LoadedFirmware::Verdict::NotIntelHex:
            break;
    }
    return refused(
        std::move(file), Outcome::NotIntelHex,
        QStringLiteral("The firmware file is not a valid Intel HEX file, so nothing was sent."),
        std::move(loaded.reason));
}

FirmwareTargetModel firmwareTargetModel(std::span<const TGlintraCtrl> targets) {
    const std::vector<Text> models = firmware::firmwareModelsOf(targets);
    // No targets give an empty model and no refusal; a single entry gives that model and no
    // refusal.
    if (models.size() <= 1) {
        return {models.empty() ? QString() : QString::fromStdU16String(models.front()), {}};
    }
    // Two or more models leave the model empty and list each one, joined by ", ", in the refusal.
    QStringList names;
    for (const Text& model : models) names << QString::fromStdU16String(model);
    return {{},
            QStringLiteral("The controllers are of several models (%1): a firmware file goes "
                           "to controllers of one model at a time.")
                .arg(names.join(QStringLiteral(", ")))};
}

PreparedFirmware prepareFirmwareFor(PreparedFirmware file, std::span<const TGlintraCtrl> targets) {
    // A file that was already refused comes back unchanged and keeps its first refusal.
    if (!file.sendable()) return file;
    FirmwareTargetModel common = firmwareTargetModel(targets);
    if (!common.refusal.isEmpty()) {
        return refused(std::move(file), Outcome::MixedModels, std::move(common.refusal));
    }
    file.model = std::move(common.model);
    // Now the real model is given, so the name's generation is checked against it: AskFirst keeps
    // the bytes but needs the user's consent, and any other answer counts as Ready.
    file.outcome = firmware::checkFirmwareFile(view(file.model), view(file.fileName)) ==
                           firmware::FirmwareFileCheck::AskFirst
                       ? Outcome::AskFirst
                       : Outcome::Ready;
    return file;
}

PreparedFirmware prepareFirmware(const QString& path, std::span<const TGlintraCtrl> targets) {
    return prepareFirmwareFor(prepareFirmwareFile(path), targets);
}

}  // namespace glintra::ops
