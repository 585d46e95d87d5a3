// The plug-in loaded into a host whose toolkit throws while the library is
// being loaded: nothing reaches the host's loader, and the plug-in works.
// This program runs this one test alone, so the library is loaded here for
// the first time.
#include <gtest/gtest.h>

#include "standin.h"
#include "standin_test_controls.h"
#include "test_meshes.h"

TEST(PluginLoad, AToolkitThatThrowsAtLoadStaysInThePlugin) {
    standin::FailToolkitCalls("the host's UI is not up");
    std::wstring name;
    EXPECT_NO_THROW(name = standin::LoadPlugin(TESSARIN_PLUGIN_PATH));
    standin::FailToolkitCalls("");
    EXPECT_EQ(name, L"TessarinPlugin");

    standin::SelectObjects({standin::AddPolygonMesh(L"seam", testing_meshes::SplitSeam())});
    XSI::CStatus status = XSI::CStatus::Fail;
    standin::RunCommand(L"Tessarin", XSI::CValueArray(), &status);
    EXPECT_EQ(status, XSI::CStatus::OK);
    ASSERT_EQ(standin::MessageBoxes().size(), 1u);
    EXPECT_EQ(standin::MessageBoxes()[0].text,
              L"Checking object : seam\n\nFound : 1 duplicate edge[s].");
}
