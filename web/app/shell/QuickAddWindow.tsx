/**
 * The quick-add window's page. Its parser and form are a screen of their own; this frame is what
 * the window shows until they are in the build.
 */
export function QuickAddWindow() {
  return (
    <main id="main" data-testid="quick-add" aria-label="Quick add" className="flex h-dvh items-center bg-surface-1 px-4 text-fg">
      <p className="text-sm text-fg-muted">Quick add is not part of this build yet.</p>
    </main>
  );
}
