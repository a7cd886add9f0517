#pragma once
// Which form of each family of wide kernels this process runs: the processor's features are read
// once, here, and every family takes its form from ChosenCpuForms() when it picks its function
// pointers (once, never per pixel). KV_CPU=portable in the environment forces the portable form of
// every family, so that the path of a processor without the wide instructions runs and is tested
// on any machine. A wide form lives in a function marked KV_AVX2, KV_SSSE3 or KV_POPCNT, in code
// compiled only where KV_CPU_X86 is defined; no family checks the processor itself.
#include <cstdlib>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#define KV_CPU_X86 1
#define KV_AVX2 __attribute__((target("avx2")))
#define KV_SSSE3 __attribute__((target("ssse3")))
#define KV_POPCNT __attribute__((target("popcnt")))
#endif

enum class CpuForm {
    Portable,  // plain C++, any processor
    Popcnt,    // the processor's bit count
    Ssse3,     // 128-bit byte shuffles
    Avx2,      // 256-bit integer vectors
};

// The instructions the processor has, as far as any family asks.
struct CpuFeatures {
    bool popcnt = false;
    bool ssse3 = false;
    bool avx2 = false;
};

// The form each family runs.
struct CpuForms {
    CpuForm yuvToBgr = CpuForm::Portable;     // camera YUV to BGR (YuvToBgr.h)
    CpuForm bgrToYuv420 = CpuForm::Portable;  // BGR to 4:2:0 for the encoders (BgrToYuv420.h)
    CpuForm msVideo1 = CpuForm::Portable;     // the MS Video 1 block search (MsVideo1Encoder.h)
    CpuForm motionRows = CpuForm::Portable;   // the motion level's gray and change rows
    CpuForm bitCount = CpuForm::Portable;     // the motion level's count of eroded bits
    CpuForm paneFit = CpuForm::Portable;      // the pane fit's pixel gather

    bool operator==(const CpuForms&) const = default;
};

// The forms for a processor with `has`, given KV_CPU's value (empty when unset): "portable" forces
// the portable form of every family; any other value leaves each family its widest form.
inline CpuForms CpuFormsFor(CpuFeatures has, std::string_view kvCpu) {
    CpuForms forms;
    if (kvCpu == "portable") return forms;
    const CpuForm avx2 = has.avx2 ? CpuForm::Avx2 : CpuForm::Portable;
    forms.yuvToBgr = forms.bgrToYuv420 = forms.motionRows = forms.paneFit = avx2;
#ifdef __x86_64__  // its vector form moves 64-bit lanes to general registers
    forms.msVideo1 = has.ssse3 ? CpuForm::Ssse3 : CpuForm::Portable;
#endif
    forms.bitCount = has.popcnt ? CpuForm::Popcnt : CpuForm::Portable;
    return forms;
}

// What this processor has; nothing where the program is built for another family.
inline CpuFeatures ProcessorFeatures() {
    CpuFeatures has;
#ifdef KV_CPU_X86
    __builtin_cpu_init();
    has.popcnt = __builtin_cpu_supports("popcnt");
    has.ssse3 = __builtin_cpu_supports("ssse3");
    has.avx2 = __builtin_cpu_supports("avx2");
#endif
    return has;
}

// The forms for this processor and the environment as they are now.
inline CpuForms ReadCpuForms() {
    const char* kvCpu = std::getenv("KV_CPU");
    return CpuFormsFor(ProcessorFeatures(), kvCpu ? kvCpu : "");
}

// ReadCpuForms() as it was at the first call: one choice for the whole run. Any thread.
inline const CpuForms& ChosenCpuForms() {
    static const CpuForms forms = ReadCpuForms();
    return forms;
}
