import type { ReactNode } from "react";
import { Link } from "@tanstack/react-router";
import { buttonClassName, classNames, focusRing } from "../../design/ui/classes";

/** A step's bottom row: "Skip for now" to the calendar, and the step's own action. */
export function SkipRow({ children }: { children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-2">
      <Link to="/" className={classNames(buttonClassName("ghost", "md"), focusRing)}>
        Skip for now
      </Link>
      {children}
    </div>
  );
}
