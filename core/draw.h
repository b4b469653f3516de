#pragma once
// Drawing helpers shared by the views (being written).
