import type { ReactNode } from "react";
import { X } from "lucide-react";
import { Dialog as AriaDialog, Heading, type DialogProps as AriaDialogProps } from "react-aria-components";
import { classNames } from "./classes";
import { IconButton } from "./Button";

type Slot = ReactNode | ((close: () => void) => ReactNode);

export interface DialogProps extends Omit<AriaDialogProps, "children"> {
  title?: ReactNode;
  description?: ReactNode;
  leading?: ReactNode;
  footer?: Slot;
  showClose?: boolean;
  bodyClassName?: string;
  children?: Slot;
}

function render(slot: Slot, close: () => void): ReactNode {
  return typeof slot === "function" ? slot(close) : slot;
}

export function Dialog({ title, description, leading, footer, showClose = true, bodyClassName, className, children, ...props }: DialogProps) {
  return (
    <AriaDialog {...props} className={classNames("flex max-h-[85vh] flex-col outline-none", className)}>
      {({ close }) => (
        <>
          {title != null || showClose ? (
            <div className="flex items-start gap-3 border-b border-border px-5 py-4">
              {leading}
              <div className="flex min-w-0 flex-1 flex-col gap-0.5">
                {title != null ? (
                  <Heading slot="title" className="text-md font-semibold tracking-tight">
                    {title}
                  </Heading>
                ) : null}
                {description != null ? <p className="text-sm text-fg-muted">{description}</p> : null}
              </div>
              {showClose ? <IconButton icon={X} size="sm" aria-label="Close" onPress={close} className="-mr-1.5 -mt-0.5" /> : null}
            </div>
          ) : null}
          <div className={classNames("min-h-0 flex-1 overflow-auto px-5 py-4", bodyClassName)}>{render(children, close)}</div>
          {footer != null ? (
            <div className="flex justify-end gap-2 border-t border-border px-5 py-4">{render(footer, close)}</div>
          ) : null}
        </>
      )}
    </AriaDialog>
  );
}
