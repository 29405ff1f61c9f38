#pragma once

class TfrmMain;

// Lets the user drop archives on the window: the local files among the
// dropped URLs open together as File ▸ Open with them chosen would
// (QueueArchivesOpen), the other URLs are ignored. A drop without a local file is refused; one while a job
// runs stops the job first. A folder or a file that is no archive opens as
// anything else that fails to: with the error in the error display.
void AcceptArchiveDrops(TfrmMain& window);
