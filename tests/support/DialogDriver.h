// What the dialog tests of both plug-ins do with an open dialog in a headless session: run the
// scripted user's steps, read a widget's text or choice, open a plug-in's project dialog, and
// check an observer's route table.
#pragma once

#include <gtest/gtest.h>

#include <ios>
#include <string>
#include <vector>

#include "host/DialogHost.h"
#include "host/HostSession.h"

namespace testsupport {

// Runs steps on the open dialogs; each must be taken.
inline void RunDialogSteps(host::Session& session, const std::vector<host::UserStep>& steps) {
    for (const auto& s : steps) {
        std::string err;
        ASSERT_TRUE(host::RunDialogStep(session, s, err)) << s.kind << ": " << err;
    }
}

// The text of an open widget ("" when there is none).
inline std::string WidgetText(host::Session& session, uint32 id) {
    InterfacePtr<ITextControlData> t(host::FindOpenWidget(session, WidgetID(id)), host::kTextControlDataIID);
    return t ? t->GetString().GetUTF8String() : "";
}

// The chosen entry of an open drop-down list (-2 when there is none).
inline int32 WidgetChoice(host::Session& session, uint32 id) {
    InterfacePtr<IDropDownListController> dd(host::FindOpenWidget(session, WidgetID(id)),
                                             host::kDropDownListControllerIID);
    return dd ? dd->GetSelected() : -2;
}

// Opens the project dialog ('VIEW' 4900) of the plug-in with this ID prefix: keep(dialog) lets
// the session data know it before it opens, and Controller selects the first project as the
// plug-in does. nullptr when the dialog cannot be made.
template <class Controller, class Keep>
IDialog* OpenProjectDialog(host::Session& session, uint32 prefix, Keep keep) {
    InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
    IDialog* dialog = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), prefix, kViewRsrcType, 4900), 2);
    if (!dialog) return nullptr;
    keep(dialog);
    dialog->Open();
    InterfacePtr<IDialogController> controller(dialog, host::kDialogControllerIID);
    Controller::AutoSelectTreeViewNode(controller.get());
    return dialog;
}

// Each case (widget, message, name; nullptr: no route) finds its route in Observer's table;
// more(case, route) checks the rest of a route found.
template <class Observer, class Case, std::size_t N, class More>
void CheckRouteTable(const Case (&cases)[N], More more) {
    for (const auto& c : cases) {
        const auto* r = Observer::FindRoute(c.widget, c.message);
        if (!c.name) {
            EXPECT_EQ(r, nullptr) << std::hex << c.widget << " " << c.message;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_STREQ(r->name, c.name);
        more(c, *r);
    }
}

}  // namespace testsupport
