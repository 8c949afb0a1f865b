/** Readies the document for the application: language, title, no indexing, no canonical link. */
export function prepareDocument(doc: Document, title: string): void {
  doc.documentElement.lang = 'en';
  doc.title = title;
  let robots = doc.head.querySelector<HTMLMetaElement>('meta[name="robots"]');
  if (!robots) {
    robots = doc.createElement('meta');
    robots.name = 'robots';
    doc.head.appendChild(robots);
  }
  robots.content = 'noindex, nofollow';
  doc.head.querySelectorAll('link[rel="canonical"]').forEach((link) => link.remove());
}
