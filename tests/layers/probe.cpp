// One include, chosen by the build: compiled against a single layer, it shows whether that
// layer may use the header.
#include PWK_PROBE_HEADER

int PwkLayerProbe() {
  return 0;
}
