/**
 * The frame of a page whose screen is not in this build yet: it says so plainly instead of
 * pretending, and keeps the route, its search parameters and the app shell working around it.
 */
export function UnbuiltPage({ title, centered = false }: { title: string; centered?: boolean }) {
  const body = (
    <section aria-labelledby="unbuilt-title" data-testid="unbuilt-page" className="flex flex-col gap-2 p-6">
      <h1 id="unbuilt-title" className="text-xl font-semibold">
        {title}
      </h1>
      <p className="text-fg-muted">This page is not part of this build yet.</p>
    </section>
  );
  return centered ? (
    <main id="main" className="flex min-h-dvh items-center justify-center">
      {body}
    </main>
  ) : (
    body
  );
}
