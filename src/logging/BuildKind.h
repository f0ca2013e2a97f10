#pragma once
// Which kind of build is running; the logger configuration keeps separate filter settings
// for each. Release is the default of optimised builds (NDEBUG), Development otherwise; the
// host may override it at start-up (a development flag, an editor-like tool).
namespace Talvik {

enum class BuildKind { Release, Development, Editor };

BuildKind CurrentBuildKind();
void SetCurrentBuildKind(BuildKind kind);

}  // namespace Talvik
