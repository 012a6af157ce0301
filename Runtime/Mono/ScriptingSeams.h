#pragma once
// The seams lower areas leave for the script layer, filled while the script
// runtime runs: the component rules' script functions (ScriptComponentSeam.h),
// the loader's script hooks (ScriptLoadingHooks.h), the preload thread's
// attachment to the runtime (PreloadManagerHooks.h), the start-up methods'
// script hooks (RuntimeInitializeScriptHooks.h) and the rect transform's
// re-application of driven properties (RectTransform.h). Called by
// InitializeScriptRuntime / ShutdownScriptRuntime; main thread.

void InstallScriptingSeams();
// Empties the entries InstallScriptingSeams filled.
void UninstallScriptingSeams();
