#pragma once

// Putting a saved configuration back onto a controller: on the one it came from (after a
// factory reset, say) or, as a clone, onto another controller of the same model. Pure: the
// command line and the windows call it with the target's record from a fresh poll reply, then
// send the resulting record with the configuration message of its generation.

#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "model/config/SavedController.h"

namespace glintra::restore {

struct RestoreOptions {
    // A clone keeps the target's own address settings and nickname unless these are set.
    bool withNetwork = false;
    bool withName = false;
};

struct FieldChange {
    std::string field;
    std::string from;  // the target's value now (formatValue)
    std::string to;    // the value the restore sends
};

struct RestorePlan {
    // Empty when the restore may go ahead; otherwise why not, naming the field where there is
    // one. Nothing is to be sent then.
    std::string refusal;
    // The target is another controller (another MAC address) than the saved one.
    bool clone = false;
    // The target's record with the saved settings written in: what to send and, afterwards,
    // what to verify the controller's next poll reply against.
    TGlintraCtrl record;
    // Fields whose value the restore changes on the target, in field order.
    std::vector<FieldChange> changes;
    // Fields a clone left as the target has them.
    std::vector<std::string> keptFields;

    bool ok() const { return refusal.empty(); }
};

// Refuses when the saved controller is not valid, when the target runs its bootloader, speaks
// another generation of the protocol or a version newer than this program knows, is another
// model, has another number of outputs or DMX512 outputs, lacks a field the backup holds, or
// when the result would ask an output for more pixels than the target allows (the limit the
// dialogs apply, for the LED type and output mode being restored) or name a pixel IC outside
// the target's chip list.
RestorePlan planRestore(const config::SavedController& saved, const TGlintraCtrl& target,
                        const RestoreOptions& options = {});

}  // namespace glintra::restore
