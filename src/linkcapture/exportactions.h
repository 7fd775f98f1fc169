#pragma once
// The export buttons' actions (dialogs, status messages with the " 打开 " button).
