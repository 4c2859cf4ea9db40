#include "firmware/FirmwareRefusal.h"

#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

const QString kNotFirmware = QStringLiteral("Please select a valid firmware file.");

QString withPath(const ops::PreparedFirmware& firmware) {
    return firmware.problem + QStringLiteral("\n\n") + firmware.path;
}

}  // namespace

bool showFirmwareRefusal(QWidget* parent, const ops::PreparedFirmware& firmware) {
    using Outcome = ops::PreparedFirmware::Outcome;
    switch (firmware.outcome) {
        case Outcome::Ready:
        case Outcome::AskFirst:
            return false;
        case Outcome::NotFirmware:
            MessageBoxes::show(parent, MessageKind::Plain, kNotFirmware);
            return true;
        // The system's reason is read with the path; a fault in the content is the detail
        // under the message, with its line and numbers.
        case Outcome::CannotRead:
            MessageBoxes::show(parent, MessageKind::Error,
                               withPath(firmware) + QStringLiteral("\n\n") + firmware.reason);
            return true;
        case Outcome::NotIntelHex:
            MessageBoxes::show(parent, MessageKind::Error, withPath(firmware), firmware.reason);
            return true;
        case Outcome::MixedModels:
            MessageBoxes::show(parent, MessageKind::Plain, firmware.problem);
            return true;
    }
    return true;
}

}  // namespace glintra
