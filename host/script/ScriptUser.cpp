#include "host/HostSession.h"
#include "host/ScriptEngine.h"
#include "host/ScriptedUser.h"
#include "host/Transcript.h"

namespace host {

ScriptEngine::QuestionHandler ScriptQuestionsToUser(ScriptedUser& user, Transcript* transcript) {
    return [&user, transcript](const ScriptQuestion& q) -> int32 {
        const int32 answer = user.AnswerAlert(q.buttons, 0) - 1;
        if (transcript) {
            std::string text = q.title + ": " + q.message + " [";
            for (size_t i = 0; i < q.buttons.size(); ++i) text += (i ? " | " : "") + q.buttons[i];
            text += "] -> ";
            text += answer >= 0 && static_cast<size_t>(answer) < q.buttons.size() ? q.buttons[static_cast<size_t>(answer)]
                                                                                   : std::string("(closed)");
            transcript->Add("script-dialog", text);
        }
        return answer;
    };
}

int32 AskSessionUser(const ScriptQuestion& q) {
    Session* session = Session::Current();
    if (!session) return -1;
    // ShowAlert answers the button's number from 1, or the default given (0) when the
    // scripted user has no answer: the dialog was closed.
    return session->ShowAlert("script-dialog", q.title + ": " + q.message, q.buttons, 0) - 1;
}

}  // namespace host
