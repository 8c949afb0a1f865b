/** Public page of the web edition: a plain link into the application. */
export default function PublicPage() {
  return (
    <main className="public-page" data-public-page="">
      <h1>Veltumo</h1>
      <p>
        <a href="/app">Veltumo</a>
      </p>
    </main>
  );
}
