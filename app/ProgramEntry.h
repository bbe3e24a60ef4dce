#pragma once
// Runs the message loop for the main window.

class TfrmMain;

// Shows the window and runs the loop until the application ends. After a failed start-up the
// window is not shown and the loop ends as soon as it handles the request to terminate; the
// request is posted only here, so that the start-up messages' own loops do not end early.
int RunMessageLoop(TfrmMain& frmMain);
