/*
 * Checks that a scoped recording replaces the global interaction service, captures shown messages,
 * and restores the previous service when it leaves scope.
 */
#include "fixtures/RecordingInteraction.h"

#include <gtest/gtest.h>

namespace {

TEST(UserInteraction, ScopedServiceRecordsAndIsRemovedAgain)
{
    platform::UserInteraction *before = &platform::Interaction();
    {
        fixtures::ScopedRecording recording;
        platform::Interaction().ShowMessage("hello");
        EXPECT_EQ(recording.messages(), QStringList{"hello"});
    }
    EXPECT_EQ(&platform::Interaction(), before);
}

} // namespace
