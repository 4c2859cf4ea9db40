#pragma once

// The import of a whole show: the networks file's plan (XLightsImport.h), with each controller
// whose xLights controllers have models on their ports configured from those models as well
// (ShowOutputs.h). A controller the show puts no model on is planned from the networks file
// alone.

#include <span>

#include "model/GlintraCtrl.h"
#include "rules/show/PortSheet.h"
#include "rules/show/XLightsImport.h"
#include "rules/show/XLightsModels.h"
#include "rules/show/XLightsModelsPorts.h"
#include "rules/show/XLightsNetworks.h"

namespace glintra::show {

ImportPlan planShowImport(const XNetworksFile& file, std::span<const TGlintraCtrl> found,
                          const ResolvedNames& names, std::span<const XModel> models,
                          std::span<const ControllerPort> ports);

// One controller's plan from the show: `wanted` as planController takes it, `spans` and `ports`
// those of the xLights controllers it stands for.
ImportEntry planFromShow(const XController& wanted, const TGlintraCtrl& target,
                         std::span<const ShowSpan> spans, std::span<const ControllerPort> ports,
                         std::span<const XModel> models);

}  // namespace glintra::show
