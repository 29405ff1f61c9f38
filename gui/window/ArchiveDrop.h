#pragma once

class TfrmMain;

// Lets the user drop an archive on the window: the first local file among
// the dropped URLs opens as File ▸ Open would (QueueArchiveOpen), the other
// URLs are ignored. A drop without a local file is refused; one while a job
// runs stops the job first. A folder or a file that is no archive opens as
// anything else that fails to: with the error in the error display.
void AcceptArchiveDrops(TfrmMain& window);
