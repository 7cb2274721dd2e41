// A program the system's loader cannot start once it stands without the
// library it was linked with: it never reaches its first line.
extern "C" int KalMissingLibraryValue();

int main() { return KalMissingLibraryValue() == 7 ? 0 : 1; }
