#include "app/Wiring.h"

#include "board/Board.h"
#include "ui/Runtime.h"

void BindHandlers() {
    Handlers& main = DesignHandlers(Design::Main);
    main.created = [] {
        BuildBoard();
    };
}
