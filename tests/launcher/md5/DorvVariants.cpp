// Libraries in place of the MD5 library that answer as a faulty one would:
// 1 answers 0; 2 writes 20 digits and zero bytes and answers 1; 3 writes upper-case digits of
// a fixed text's MD5 with blanks around them; 4 has no such function.
#include <cstring>

#if DORV_VARIANT != 4
extern "C" __attribute__((visibility("default"))) int DV_GetFileMd5(const char*, char* out) {
#if DORV_VARIANT == 1
    std::memset(out, '0', 32);
    return 0;
#elif DORV_VARIANT == 2
    std::memset(out, 0, 32);
    std::memcpy(out, "900150983cd24fb0d696", 20);
    return 1;
#else
    // MD5("abc") in capitals, one blank before it, cut to fit the 32 bytes.
    std::memcpy(out, " 900150983CD24FB0D6963F7D28E17F7", 32);
    return 1;
#endif
}
#else
extern "C" __attribute__((visibility("default"))) int DV_Other() { return 0; }
#endif
