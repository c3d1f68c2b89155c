// A test module without an ORDINAL_EXPORTS array, linked to the module that
// has one.
extern "C" int PtFirst();

extern "C" __attribute__((visibility("default"))) int PtPlain() {
  return PtFirst() + 40;
}
