/** A refused secrets command: the shell's own error kind and message, or "failed" with the refusal's text. */
export class DesktopSecretError extends Error {
  override readonly name = "DesktopSecretError";
  readonly kind: string;

  constructor(kind: string, message: string) {
    super(message);
    this.kind = kind;
  }

  static from(rejection: unknown): DesktopSecretError {
    if (rejection instanceof DesktopSecretError) return rejection;
    if (rejection !== null && typeof rejection === "object") {
      const { kind, message } = rejection as { kind?: unknown; message?: unknown };
      if (typeof kind === "string" && typeof message === "string") return new DesktopSecretError(kind, message);
    }
    return new DesktopSecretError("failed", rejectionText(rejection));
  }
}

function rejectionText(value: unknown): string {
  if (value instanceof Error) return value.message;
  if (typeof value === "string") return value;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}
