// When the person is told of failed alert deliveries: once, until a delivery of the kind succeeds or
// the failing settings are new.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/alerts/DeliveryNotices.h"

namespace {

constexpr const char* kBox = "Failed to connect with the SMTP server";

enum Step { FailA, FailB, TestFailA, Close, SucceedMail, SucceedFtp };

// Close gets a result as well, though the loop makes no use of it. "server b" comes from FailB
// alone, so the failures of FailA and TestFailA are of the same settings.
DeliveryResult ResultOf(Step step) {
    DeliveryResult r;
    r.boxText = kBox;
    r.mail = step != SucceedFtp;
    r.settings = step == FailB ? "server b" : "server a";
    r.result = step == SucceedMail || step == SucceedFtp ? 1 : 0;
    // The callback does nothing; its being set is what tells a settings page's test from an
    // alert's failure.
    if (step == TestFailA) r.then = [](const DeliveryResult&) {};
    return r;
}

TEST(DeliveryNotices, AFailureBoxComesAgainOnlyAfterASuccessOrForOtherSettings) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        // Success and Close steps add no entry: {FailA, Close, FailB} gives two values, {FailA,
        // Close, SucceedMail, FailA} also two.
        std::vector<bool> shown;  // for each failure, in order
    } cases[] = {
        {"one box while it stands", {FailA, FailA, FailB}, {true, false, false}},
        {"closed: the same settings failing again are logged only",
         {FailA, Close, FailA, FailA},
         {true, false, false}},
        {"closed: settings it told of while it stood are logged only",
         {FailA, FailB, Close, FailB},
         {true, false, false}},
        {"closed: other settings are told", {FailA, Close, FailB}, {true, true}},
        {"closed, then a mail went through: told again", {FailA, Close, SucceedMail, FailA}, {true, true}},
        {"an upload that went through says nothing of mail",
         {FailA, Close, SucceedFtp, FailA},
         {true, false}},
        {"a settings page's test is shown though alerts told of it", {FailA, Close, TestFailA}, {true, true}},
        {"a test's box stands like any other", {TestFailA, FailB}, {true, false}},
    };
    for (const auto& tc : cases) {
        // A fresh object for each case, so that no box or told settings carry over from the case
        // before.
        DeliveryNotices notices;
        std::vector<bool> shown;
        for (Step step : tc.steps) {
            const DeliveryResult r = ResultOf(step);
            // Close must be tested first: ResultOf gives it result 0, which would otherwise be
            // counted as a failure and add a value to shown.
            if (step == Close)
                notices.FailureClosed(kBox);
            else if (r.result == 1)
                notices.Succeeded(r);
            else
                shown.push_back(notices.ShowFailure(kBox, r));
        }
        EXPECT_EQ(shown, tc.shown) << tc.name;
    }
}

}  // namespace
