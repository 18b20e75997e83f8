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

}  // namespace host
