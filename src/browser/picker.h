#pragma once

// The browser screen; returns with ChosenFile set to a file name or the quit mark "*".
void PickFile();
