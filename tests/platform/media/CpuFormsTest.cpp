/*
 * Checks how each family of kernels gets its form from the processor's features and KV_CPU.
 * CpuFormsFor is the bare rule, ReadCpuForms applies it to the environment as it is now, and
 * ChosenCpuForms keeps one answer for the run, which the media kernel lists must reflect. KvCpuSet
 * changes the variable for a scope, so a fresh reading can be told from the kept choice.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/media/BgrToYuv420.h"
#include "platform/media/CpuForms.h"
#include "platform/media/YuvToBgr.h"

namespace {
constexpr CpuForm P = CpuForm::Portable;

// KV_CPU set to `value` (unset for none) while it lives, as it was afterwards.
class KvCpuSet {
public:
    explicit KvCpuSet(const char* value) {
        // Copied into a string, because setenv and unsetenv may invalidate the pointer from
        // getenv. Staying empty means the variable was unset, which differs from set to "".
        if (const char* was = std::getenv("KV_CPU")) m_was = was;
        if (value)
            setenv("KV_CPU", value, 1);
        else
            unsetenv("KV_CPU");
    }
    ~KvCpuSet() {
        if (m_was)
            setenv("KV_CPU", m_was->c_str(), 1);
        else
            unsetenv("KV_CPU");
    }

private:
    std::optional<std::string> m_was;
};
}  // namespace

TEST(CpuForms, EachFamilyRunsTheWidestFormThatTheProcessorHasUnlessPortableIsForced) {
    const CpuFeatures all{true, true, true}, none{}, noAvx2{true, true, false};
    // Expected on x86-64 only; elsewhere the portable form is wanted even when the features claim
    // SSSE3.
    const CpuForm ssse3 =
#ifdef __x86_64__
        CpuForm::Ssse3;
#else
        P;
#endif
    const CpuForms widest{CpuForm::Avx2, CpuForm::Avx2, ssse3, CpuForm::Avx2, CpuForm::Popcnt, CpuForm::Avx2};
    // Features count separately: the last case has AVX2 alone and gets the AVX2 forms, but neither
    // the SSSE3 nor the popcnt one.
    const struct {
        CpuFeatures has;
        const char* kvCpu;
        CpuForms want;
    } cases[] = {
        {all, "", widest},
        {all, "native", widest},  // only "portable" means anything
        {all, "portable", CpuForms{}},
        {all, "PORTABLE", widest},
        {none, "", CpuForms{}},
        {noAvx2, "", {P, P, ssse3, P, CpuForm::Popcnt, P}},
        {{false, false, true}, "", {CpuForm::Avx2, CpuForm::Avx2, P, CpuForm::Avx2, P, CpuForm::Avx2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("KV_CPU=") + c.kvCpu + " avx2 " + std::to_string(c.has.avx2));
        EXPECT_EQ(CpuFormsFor(c.has, c.kvCpu), c.want);
    }
}

TEST(CpuForms, ReadsTheEnvironmentAsItIsAndKeepsTheFirstChoiceForTheRun) {
    // Asked for before the variable is touched, so a choice not yet made is made from the run's
    // real environment.
    const CpuForms chosen = ChosenCpuForms();
    {
        const KvCpuSet portable("portable");
        EXPECT_EQ(ReadCpuForms(), CpuForms{});
        EXPECT_EQ(ChosenCpuForms(), chosen) << "a run keeps the forms it started with";
    }
    {
        const KvCpuSet unset(nullptr);
        // An unset variable counts as an empty one.
        EXPECT_EQ(ReadCpuForms(), CpuFormsFor(ProcessorFeatures(), ""));
    }
    // The environment of this run (KV_CPU=portable in the portable copies of the tests) chose them.
    EXPECT_EQ(chosen, ReadCpuForms());
}

TEST(CpuForms, TheMediaKernelsOfferTheChosenForms) {
    const CpuForms& forms = ChosenCpuForms();
    EXPECT_EQ(YuvToBgrIsWide(), forms.yuvToBgr == CpuForm::Avx2);
    // The widest form on offer stands last in the list, and the portable one is alone when it was
    // chosen.
    EXPECT_EQ(AvailableYuvToBgrKernels().back().name, std::string(forms.yuvToBgr == P ? "portable" : "avx2"));
    EXPECT_EQ(AvailableYuv420Kernels().size(), forms.bgrToYuv420 == P ? 1u : 2u);
    EXPECT_EQ(AvailableYuv420Kernels().back().name,
              std::string(forms.bgrToYuv420 == P ? "portable" : "avx2"));
}
