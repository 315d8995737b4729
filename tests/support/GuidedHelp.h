#pragma once

// The guided help as an operator starts it: the transaction manager comes to the front, its
// guided-help picture is clicked, a topic is chosen from the list and Next is pressed.

#include <QString>

namespace qvtest {

class TestApp;

// Starts the guided help on the topic whose caption is text `topicText` of the language;
// a topic still running is quit on the manager's help panel first, as the operator does.
// The transaction manager stays up behind whatever the test opens next. The notices the
// manager gives as it loads (stock levels not kept, ...) are answered as the scripted
// dialogs answer them; what the test records begins after the help has started.
void startGuidedHelp(TestApp& t, int topicText);

// The same with a topic typed into the list's box instead of chosen from it: the panel
// comes up for whatever was typed.
void startGuidedHelp(TestApp& t, const QString& typedTopic);

} // namespace qvtest
